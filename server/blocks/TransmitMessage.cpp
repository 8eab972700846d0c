/*
 * Binds a byte list to id 0x610000 with one layout from level 27, and works out the length of the
 * reply to wait for.
 */
#include "server/blocks/TransmitMessage.h"

#include "server/params/ParameterTables.h"

namespace {
namespace transmit_message {

using B = CTransmitMessage;

constexpr MemberDecl kMembers[] = {
    {0x610000, wire::kBytes, wire::kBytes, Member<&B::messageBytes>},
};

constexpr auto kLevel27 = MakeLayout(Row().Object(0x0001, 0x01).Access(3), {
                                                                               Row(0x610000),
                                                                           });

constexpr LayoutLevel kLevels[] = {{27, kLevel27}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace transmit_message
}  // namespace

CTransmitMessage::CTransmitMessage() : CParameterData(transmit_message::kTables) {}

int32_t CTransmitMessage::GetExpectedReplyLength() const
{
    // A stored 0 is a real length and is returned as such; -1 alone hands over to the message.
    if (expectedReplyLength != -1)
        return expectedReplyLength;
    // The size check keeps index 2 inside the list: bytes 5, 1, 8 give 8, while two bytes give 0.
    return messageBytes.size() >= 3 ? messageBytes[2] : 0;
}
