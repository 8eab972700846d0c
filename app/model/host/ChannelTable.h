#pragma once

#include "app/model/host/Channel.h"

#include <array>
#include <memory>

namespace qvx_host {

// The process's descriptors, one of each kind, created with their defaults
// in kind order and owned here; the connect dialog binds its editors to them
// and the drive adapter only points to one.
class ChannelTable {
public:
    ChannelTable();
    ChannelTable(const ChannelTable&) = delete;
    ChannelTable& operator=(const ChannelTable&) = delete;

    // The descriptor of a kind, or null for a kind outside 0 to 5.
    Channel* Get(int32_t kind) const;
    // Destroys the descriptor of a kind; Get answers null for it afterwards.
    // An empty slot or a kind outside 0 to 5 is left as it is.
    void Delete(int32_t kind);
    // Gives every emptied kind a new descriptor with its defaults; the
    // others stay as they are.
    void FillEmpty();

private:
    std::array<std::unique_ptr<Channel>, kChannelKindCount> channels_;
};

}  // namespace qvx_host
