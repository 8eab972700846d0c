/*
 * Builds the words that make the drive store its parameters, taking them from the countdown and
 * queue inherited from CCommandWordBlock. PackValues and PackField change that state while
 * packing, so a call made only to look at the image can use up a step of the sequence. Both take
 * queueLock_ first, because TakeCountdownWord relies on it being held.
 */
#include "server/blocks/StoreDriveParametersData.h"

#include "server/params/ParameterTables.h"

namespace {
namespace store_drive_parameters_data {

using B = CStoreDriveParametersData;

constexpr MemberDecl kMembers[] = {
    {B::kGuardId, wire::kU32, wire::kU32, Member<&B::guardWord>},
    {B::kCountdownId, wire::kU16, wire::kU16, Member<&B::countdown>},
    {B::kQueueId, wire::kWordQueue, wire::kU16, Member<&B::commandQueue>},
};

constexpr LayoutRow kCommon = Row().Object(0x200A, 0x0A).Access(2).BlockTransfer();

constexpr auto kLevel1 = MakeLayout(kCommon, {Row(B::kGuardId), Row(B::kCountdownId)});
constexpr auto kLevel3 = MakeLayout(kCommon, {Row(B::kQueueId)});

constexpr LayoutLevel kLevels[] = {{1, kLevel1}, {3, kLevel3}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

// The low byte goes first, so 0x1234 is appended as 34 12; bits above the low 16 are dropped.
void AppendWord(ByteList& image, uint32_t word)
{
    image.push_back(static_cast<uint8_t>(word & 0xFF));
    image.push_back(static_cast<uint8_t>((word >> 8) & 0xFF));
}

}  // namespace store_drive_parameters_data
}  // namespace

CStoreDriveParametersData::CStoreDriveParametersData() : CCommandWordBlock(store_drive_parameters_data::kTables) {}

uint32_t CStoreDriveParametersData::TakeCountdownWord()
{
    if (countdown != 0 || commandQueue.items.empty())
        return countdown;
    const uint32_t word = commandQueue.items.front();
    commandQueue.items.pop_front();
    return word;
}

ByteList CStoreDriveParametersData::PackValues(uint32_t id, const UnitScalingTable& units)
{
    std::lock_guard guard(queueLock_);
    // A request for the whole block is narrowed to the single entry named by writeEntryId.
    if (id == blockId)
        id = writeEntryId;
    if (id == kQueueId)
        return CParameterData::PackValues(id, units);
    // A queued word goes out in the countdown's place for this one write.
    const uint32_t remembered = countdown;
    // This has to be worked out before TakeCountdownWord, which pops the queue and so destroys the
    // evidence.
    const bool moved = countdown == 0 && !commandQueue.items.empty();
    countdown = TakeCountdownWord();
    ByteList image = CParameterData::PackValues(id, units);
    if (moved)
        countdown = remembered;
    // From 4, four writes send 4, 3, 2, 1 and leave 0; the test keeps the unsigned counter from
    // wrapping below 0.
    if (countdown != 0)
        --countdown;
    return image;
}

void CStoreDriveParametersData::PackField(ByteList& image, const ParameterBinding& field, const UnitScalingTable&)
{
    std::lock_guard guard(queueLock_);
    switch (field.wireType) {
    case wire::kWordQueue: {
        uint32_t word = 0;
        // With an empty queue the word stays 0, so the field still fills its two bytes.
        if (!commandQueue.items.empty()) {
            word = commandQueue.items.front();
            commandQueue.items.pop_front();
        }
        store_drive_parameters_data::AppendWord(image, word);
        break;
    }
    case wire::kU16: {
        const bool moved = countdown == 0 && !commandQueue.items.empty();
        store_drive_parameters_data::AppendWord(image, TakeCountdownWord());
        if (!moved && countdown != 0)
            --countdown;
        break;
    }
    case wire::kU32:
        // The low word goes first, so 0x12345678 is sent as 78 56 34 12.
        store_drive_parameters_data::AppendWord(image, guardWord & 0xFFFF);
        store_drive_parameters_data::AppendWord(image, guardWord >> 16);
        break;
    default:
        break;
    }
}
