/*
 * Keeps one owned descriptor per kind in an array indexed by the kind number, so a lookup is a
 * range check and an array access.
 */
#include "app/model/host/ChannelTable.h"

#include "app/model/host/CANChannel.h"
#include "app/model/host/EthernetChannel.h"
#include "app/model/host/RS232Channel.h"
#include "app/model/host/RS485Channel.h"
#include "app/model/host/SynqNetChannel.h"
#include "app/model/host/USBChannel.h"

namespace qvx_host {

ChannelTable::ChannelTable()
{
    FillEmpty();
}

void ChannelTable::FillEmpty()
{
    // The slot comes from the number alone, so each call below must pair a type with its own kind
    // code.
    auto fill = [this]<typename Kind>(int32_t kind) {
        // Only an empty slot is filled, so pointers handed out by Get stay valid across a refill.
        if (!channels_[static_cast<size_t>(kind)])
            channels_[static_cast<size_t>(kind)] = std::make_unique<Kind>();
    };
    fill.operator()<RS232Channel>(kChannelRS232);
    fill.operator()<RS485Channel>(kChannelRS485);
    fill.operator()<USBChannel>(kChannelUSB);
    fill.operator()<CANChannel>(kChannelCAN);
    fill.operator()<SynqNetChannel>(kChannelSynqNet);
    fill.operator()<EthernetChannel>(kChannelEthernet);
}

Channel* ChannelTable::Get(int32_t kind) const
{
    if (kind < 0 || kind >= kChannelKindCount)
        return nullptr;
    // The caller borrows this pointer; deleting the same kind leaves it dangling.
    return channels_[static_cast<size_t>(kind)].get();
}

void ChannelTable::Delete(int32_t kind)
{
    if (kind < 0 || kind >= kChannelKindCount)
        return;
    channels_[static_cast<size_t>(kind)].reset();
}

}  // namespace qvx_host
