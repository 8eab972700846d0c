#pragma once

#include "app/model/transfer/TransferManager.h"

namespace kv_ii {

// Ends a pane's subscription to the transfer manager: the subscriber is
// cleared from the pane and detached from it first, so that nothing reaches
// a pane going away, then unsubscribed from the manager it was subscribed
// to and deleted. A manager that went first deleted the subscriber and
// cleared the pane's pointer, so a manager still named here is alive.
template <typename Subscriber>
void EndSubscription(Subscriber*& subscriber, qvx_drive::TransferManager* manager)
{
    if (subscriber == nullptr)
        return;
    Subscriber* ending = subscriber;
    subscriber = nullptr;
    ending->Detach();
    if (manager != nullptr)
        manager->Unsubscribe(ending, nullptr);
    delete ending;
}

}  // namespace kv_ii
