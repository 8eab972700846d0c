#pragma once
// The System Browser: the fixed list of 80 drive topics, each shown or hidden
// and labelled from the drive model and the server, refreshed node by node
// when transfers or motion definitions change. Selecting a node makes the
// main frame open its view.

#include <functional>
#include <memory>
#include <vector>

#include "app/model/motion/IMoveSubscriber.h"
#include "app/model/transfer/ITransferSubscriber.h"
#include "app/shell/NavigationTree.h"
#include "app/shell/SystemBrowserSource.h"

namespace qvx_drive {
class TransferManager;
}

class CSystemBrowserNavTree : public CNavigationTree, public kv_ii::IMoveSubscriber {
public:
    // The source is not owned; it outlives the tree. `manager` names the
    // transfer manager of the moment (null or empty: none), which receives
    // the project subscriber.
    using ManagerOf = std::function<qvx_drive::TransferManager*()>;
    explicit CSystemBrowserNavTree(ISystemBrowserSource& source, ManagerOf manager = {});
    ~CSystemBrowserNavTree() override;

    static constexpr int kImageCount = 48;

    // kv_ii::IMoveSubscriber
    void Update(kv_ii::MoveSource* source, qvx_drive::Move* move) override;

    // The refresh after a transfer of a class was written or read.
    void OnTransfer(int cls);
    bool IsSuppressingMoves() const { return m_suppressMoves; }
    bool HasProjectSubscriber() const { return m_subscriber != nullptr; }

    // The transfer classes the project subscriber follows.
    static const std::vector<int>& SubscribedClasses();

protected:
    bool UpdateNodeState(CWorkspaceObj& node) override;
    bool IsProjectLoaded() const override;

private:
    class ProjectSubscriber;
    void EnsureProjectSubscriber();
    bool AutoCommHidden();

    ISystemBrowserSource& m_source;
    ManagerOf m_managerOf;
    // The manager the subscriber is registered with.
    qvx_drive::TransferManager* m_manager = nullptr;
    bool m_suppressMoves = false;
    // Owned by the transfer manager once subscribed (it deletes the ones
    // still subscribed when it ends); owned here otherwise.
    ProjectSubscriber* m_subscriber = nullptr;
};
