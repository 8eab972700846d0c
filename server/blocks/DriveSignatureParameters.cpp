/*
 * Describes a time stamp and four signature words to the parameter base class, which receives the
 * tables from the constructor.
 */
#include "server/blocks/DriveSignatureParameters.h"

#include "server/params/ParameterTables.h"

namespace {
namespace drive_signature_parameters {

using B = CDriveSignatureParameters;

// The last two ids are repeated in the header as kNonAxisSignatureId and kAxisSignatureId, so both
// places have to change together. The time stamp alone uses the 64-bit type and needs its uint64_t
// field.
constexpr MemberDecl kMembers[] = {
    {0x660000, wire::kU64, wire::kU64, Member<&B::timeStamp>},
    {0x660001, wire::kU16, wire::kU16, Member<&B::commParametersSignature>},
    {0x660002, wire::kU16, wire::kU16, Member<&B::commPrimaryParametersSignature>},
    {0x660003, wire::kU16, wire::kU16, Member<&B::nonAxisParametersSignature>},
    {0x660004, wire::kU16, wire::kU16, Member<&B::axisParametersSignature>},
};

constexpr auto kLevel30 = MakeLayout(Row().Object(0x200D, 0x0D).Access(3).Section("Drive Signature Parameters"),
                                     {
                                         Row(0x660000).Keys("Time_Stamp"),
                                         Row(0x660001).Keys("Comm_Parameters_Signature"),
                                         Row(0x660002).Keys("Comm_Primary_Parameters_Signature"),
                                         Row(0x660003).Keys("Non_Axis_Parameters_Signature"),
                                         Row(0x660004).Keys("Axis_Parameters_Signature"),
                                     });

// The only entry starts at level 30, so the block has no layout at level 29 or below.
constexpr LayoutLevel kLevels[] = {{30, kLevel30}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace drive_signature_parameters
}  // namespace

CDriveSignatureParameters::CDriveSignatureParameters() : CParameterData(drive_signature_parameters::kTables) {}
