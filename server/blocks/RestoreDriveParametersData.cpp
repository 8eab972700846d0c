/*
 * Produces the command words of a restore, one per write, over either a whole-block or a
 * field-by-field path. Both paths pack the current countdown first and lower it afterwards under
 * the same lock, while queue writes leave the countdown alone.
 */
#include "server/blocks/RestoreDriveParametersData.h"

#include "server/params/ParameterTables.h"

namespace {
namespace restore_drive_parameters_data {

using B = CRestoreDriveParametersData;

constexpr MemberDecl kMembers[] = {
    {B::kGuardId, wire::kU32, wire::kU32, Member<&B::guardWord>},
    {B::kCountdownId, wire::kU16, wire::kU16, Member<&B::countdown>},
    {B::kQueueId, wire::kWordQueue, wire::kU16, Member<&B::commandQueue>},
};

constexpr LayoutRow kCommon = Row().Object(0x2009, 0x09).Access(2).BlockTransfer();

constexpr auto kLevel1 = MakeLayout(kCommon, {Row(B::kGuardId), Row(B::kCountdownId)});
// This replaces the level 1 layout, so the guard word and the countdown have no row from level 3
// on.
constexpr auto kLevel3 = MakeLayout(kCommon, {Row(B::kQueueId)});

constexpr LayoutLevel kLevels[] = {{1, kLevel1}, {3, kLevel3}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace restore_drive_parameters_data
}  // namespace

CRestoreDriveParametersData::CRestoreDriveParametersData() : CCommandWordBlock(restore_drive_parameters_data::kTables)
{
}

ByteList CRestoreDriveParametersData::PackValues(uint32_t id, const UnitScalingTable& units)
{
    // The lock spans packing and counting down, so two writers cannot send the same countdown
    // value.
    std::lock_guard guard(queueLock_);
    if (id == kQueueId)
        return CParameterData::PackValues(id, units);
    ByteList image = CParameterData::PackValues(id, units);
    // The countdown is unsigned and stops at 0; without the test it would wrap to 4294967295.
    if (countdown != 0)
        --countdown;
    return image;
}

void CRestoreDriveParametersData::PackField(ByteList& image, const ParameterBinding& field,
                                            const UnitScalingTable& units)
{
    std::lock_guard guard(queueLock_);
    CParameterData::PackField(image, field, units);
    // The wire type picks out the countdown: the guard word is kU32 and the queue kWordQueue.
    if (field.wireType == wire::kU16 && countdown != 0)
        --countdown;
}
