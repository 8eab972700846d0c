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
    channels_[kChannelRS232] = std::make_unique<RS232Channel>();
    channels_[kChannelRS485] = std::make_unique<RS485Channel>();
    channels_[kChannelUSB] = std::make_unique<USBChannel>();
    channels_[kChannelCAN] = std::make_unique<CANChannel>();
    channels_[kChannelSynqNet] = std::make_unique<SynqNetChannel>();
    channels_[kChannelEthernet] = std::make_unique<EthernetChannel>();
}

Channel* ChannelTable::Get(int32_t kind) const
{
    if (kind < 0 || kind >= kChannelKindCount)
        return nullptr;
    return channels_[static_cast<size_t>(kind)].get();
}

void ChannelTable::Delete(int32_t kind)
{
    if (kind < 0 || kind >= kChannelKindCount)
        return;
    channels_[static_cast<size_t>(kind)].reset();
}

}  // namespace qvx_host
