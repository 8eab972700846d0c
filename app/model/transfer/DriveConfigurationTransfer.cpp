/*
 * Transfers the drive configuration: the sources of the shared slots, two command configurations
 * with their filter placements, the device flags and a few switches. Sources, configuration words
 * and flags are each packed into integer codes, and matching pairs of functions encode and decode
 * them. WriteToDrive works by difference: it sets a changed value in the parameter server, brings
 * the drive record up to date, and sends it at once or in class-wide writes at the end.
 * ReadIntoModel decodes the server's values into the selected model. The order of steps matters,
 * because some flags are derived from the sources and setting a loop kind clears the command
 * input.
 */
#include "app/model/transfer/DriveConfigurationTransfer.h"

#include "app/model/CommandConfiguration.h"
#include "app/model/ControlSource.h"
#include "app/model/DriveConfigurationSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/transfer/IParamTransfer.h"
#include "app/model/transfer/TransferClass.h"

#include <array>

namespace qvx_drive {

namespace {
namespace drive_configuration_transfer {

constexpr int kDependencies[] = {8, 9};

// The upper part of a parameter code is its class: 0x2F0011 belongs to class 0x2F and 0x24002C to
// class 0x24. kCanOptions belongs to class 0x47, so neither of these two class writes carries it.
constexpr int kConfigurationClass = 0x2F;
constexpr int kSwitchesClass = 0x24;
constexpr int kSecondConfiguration = 0x24002C;
constexpr int kSecondGainSet = 0x24002B;
constexpr int kAuxIndexPresent = 0x240027;
constexpr int kCanOptions = 0x47000C;
constexpr int kFlagMaskA = 0x2F0011;
constexpr int kFlagMaskB = 0x2F0063;

// Shared slots: the codes a slot is written to (the second 0 when one) and
// read from (the first).
struct SharedSlotCodes {
    int slot;
    int first;
    int second;
};
constexpr std::array<SharedSlotCodes, 4> kSharedSlots = {{
    {3, 0x2F004B, 0x2F004C},  // position feedback
    {4, 0x2F0049, 0x2F004A},  // velocity feedback
    {2, 0x2F0001, 0},         // motor temperature
    {1, 0x2F000E, 0},         // current limit
}};

// Per configuration 0 and 1: the word, the source slots and the filter
// placement points 1 to 6.
constexpr std::array<int, 2> kWordCodes = {0x2F0047, 0x2F0048};
// Parallel to kSlotCodes: entry i here is written to and read from row i there, so the two must be
// changed together.
constexpr std::array<int, 5> kConfigurationSlots = {0, 6, 7, 8, 9};
constexpr std::array<std::array<int, 2>, 5> kSlotCodes = {{
    {0x2F004D, 0x2F004E},
    {0x2F005B, 0x2F005C},
    {0x2F005D, 0x2F005E},
    {0x2F005F, 0x2F0060},
    {0x2F0061, 0x2F0062},
}};
// The first index is the point minus 1, the second the configuration number. Point 3 of
// configuration 1 is kPlacementCodes[2][1], or 0x2F0054.
constexpr std::array<std::array<int, 2>, 6> kPlacementCodes = {{
    {0x2F004F, 0x2F0050},
    {0x2F0051, 0x2F0052},
    {0x2F0053, 0x2F0054},
    {0x2F0055, 0x2F0056},
    {0x2F0057, 0x2F0058},
    {0x2F0059, 0x2F005A},
}};
constexpr int kFilters = 6;

// Mask bit -> function flag.
struct FlagBit {
    int bit;
    int flag;
};
// Bits and flags are numbered differently. A value of 0x0A in mask A has bits 1 and 3 set and
// stands for flags 1 and 4; a value of 0x110 in mask B has bits 4 and 8 set and stands for flags
// 11 and 7.
constexpr std::array<FlagBit, 6> kMaskA = {{{0, 0}, {1, 1}, {2, 2}, {3, 4}, {4, 5}, {5, 6}}};
constexpr std::array<FlagBit, 6> kMaskB = {{{0, 9}, {1, 10}, {4, 11}, {5, 12}, {8, 7}, {12, 8}}};

// Flags written by their own transfers; a difference in them alone is no
// change of the drive configuration.
constexpr int kFirstOwnFlag = 13;
constexpr int kLastOwnFlag = 16;
// Flags 4, 5 and 6 are bits 3, 4 and 5 of mask A. WriteToDrive settles them from the chosen
// sources before it builds that mask.
constexpr int kFlagAuxIndex = 4;
constexpr int kFlagPwmInUse = 5;
constexpr int kFlagPwmVariant = 6;
constexpr int kFlagThermistor = 13;
constexpr int kFlagEmulatedEncoder = 16;

// Decoding table: code -> kind, index base (the index is code - first).
struct DecodeRow {
    // The range includes both ends, and the first row that contains a code wins.
    int first;
    int last;
    int32_t kind;
    bool indexed;
};
// Several codes can mean the same source. Code 13 and code 21 both decode to analog input 1, and
// EncodeSource turns that input into 21. Likewise 4 and 7 are both the motor feedback and differ
// only by slot when written.
constexpr std::array<DecodeRow, 12> kDecode = {{
    {0, 0, kSourceNone, false},
    {4, 4, kSourceMotorFeedback, false},
    {7, 7, kSourceMotorFeedback, false},
    {12, 15, kSourceAnalogInput, true},
    {16, 17, kSourcePwmAndDirection, false},
    {18, 18, kSourceAuxiliaryEncoder, false},
    {19, 19, kSourceLibraryCommand, false},
    {20, 23, kSourceAnalogInput, true},
    {24, 27, kSourceInterfaceInput, true},
    {28, 28, kSourceCommunicationChannel, false},
    {29, 29, kSourceHallSensors, false},
    {30, 30, kSourceStepAndDirection, false},
}};
// Has no row in kDecode, so reading it gives kSourceDefault, which is encoded as 38 again.
constexpr int32_t kCodeUnknownSource = 38;

bool UsesCanOptions(int32_t networkKind)
{
    // For other network kinds the options parameter is neither read nor written.
    return networkKind == 1 || networkKind == 4 || networkKind == 6;
}

const std::array<FlagBit, 6>& MaskTable(int code)
{
    // Any code other than mask A selects table B, so callers must pass one of the two mask codes.
    return code == kFlagMaskA ? kMaskA : kMaskB;
}

// Bit i of the mask of point p: filter i + 1 is placed at p.
int32_t PlacementMask(const CommandConfiguration& configuration, int point)
{
    // With filters 0 and 3 at the point, the mask is 1 + 8 = 9.
    int32_t mask = 0;
    for (int filter = 0; filter < kFilters; ++filter) {
        if (configuration.GetFilterPoint(filter) == point)
            mask |= 1 << filter;
    }
    return mask;
}

// Only adds placements: filters whose bit is clear keep their point. Call ClearPlacements first
// when loading a full set. A filter has a single point, so if two masks name it, the one stored
// last wins.
void StorePlacement(CommandConfiguration& configuration, int point, int32_t mask)
{
    for (int filter = 0; filter < kFilters; ++filter) {
        if ((mask & (1 << filter)) != 0)
            configuration.SetFilterPoint(filter, point);
    }
}

void ClearPlacements(CommandConfiguration& configuration)
{
    // Point 0 means not placed; the real points run from 1 to 6.
    for (int filter = 0; filter < kFilters; ++filter)
        configuration.SetFilterPoint(filter, 0);
}

}  // namespace drive_configuration_transfer
}  // namespace

// The record pointers lead into the two models, which must outlive this object.
DriveConfigurationTransfer::DriveConfigurationTransfer(IParamTransfer* paramTransfer_, DriveModel* driveModel_,
                                                       DriveModel* editedModel_)
    : ClassTransfer(paramTransfer_, driveModel_, editedModel_),
      m_drive(&driveModel_->GetControl().GetDriveConfiguration()),
      m_edited(&editedModel_->GetControl().GetDriveConfiguration())
{
}

int DriveConfigurationTransfer::GetDependencies(const int** classes)
{
    // A caller that needs just the count may pass null. The list is static, so the caller must not
    // free it.
    if (classes)
        *classes = drive_configuration_transfer::kDependencies;
    return static_cast<int>(std::size(drive_configuration_transfer::kDependencies));
}

// The inverse of DecodeSource. An analog or interface input must have an index from 0 to 3, since
// its codes fill the blocks 20 to 23 and 24 to 27; index 2 gives 22 or 26.
int32_t DriveConfigurationTransfer::EncodeSource(const ControlSource& source, int slot, bool pwmVariant)
{
    switch (source.GetKind()) {
    case kSourceNone:
        return 0;
    case kSourceAnalogInput:
        return 20 + source.GetIndex();
    case kSourceAuxiliaryEncoder:
        return 18;
    case kSourceHallSensors:
        return 29;
    case kSourceMotorFeedback:
        // The motor feedback is the one source whose code depends on the slot: 4 for velocity, 7
        // elsewhere.
        return slot == kSlotVelocityFeedback ? 4 : 7;
    case kSourceCommunicationChannel:
        return 28;
    case kSourceLibraryCommand:
        return 19;
    case kSourcePwmAndDirection:
        // The variant is not part of the source but a device flag, so the caller passes it in.
        return pwmVariant ? 17 : 16;
    case kSourceInterfaceInput:
        return 24 + source.GetIndex();
    case kSourceStepAndDirection:
        return 30;
    default:
        return drive_configuration_transfer::kCodeUnknownSource;
    }
}

// *pwmVariant is written only when *hasVariant becomes true, so callers must test that first. As
// an example of an indexed row, code 26 falls in 24 to 27 and becomes interface input 2.
ControlSource DriveConfigurationTransfer::DecodeSource(int32_t code, bool* hasVariant, bool* pwmVariant)
{
    *hasVariant = false;
    for (const drive_configuration_transfer::DecodeRow& row : drive_configuration_transfer::kDecode) {
        if (code < row.first || code > row.last)
            continue;
        if (row.kind == kSourcePwmAndDirection) {
            *hasVariant = true;
            *pwmVariant = code == 17;
        }
        return ControlSource(row.kind, row.indexed ? code - row.first : 0);
    }
    // Kind 12 writes back as the code of an unknown source, so the round trip
    // holds and no slot takes another slot's source.
    return ControlSource(kSourceDefault, 0);
}

// Bits 1 to 3 hold the loop kind, 4 to 7 the limiter mode, 8 to 12 the source modifier and 13 the
// gain set; bits 14 and 15 both repeat the configuration number, and bit 0 stays 0. Loop kind 3,
// limiter mode 2, modifier 0 and gain set 1 in configuration 1 give 0x06 + 0x20 + 0x2000 + 0xC000
// = 0xE026. Each field is masked, so an oversized value cannot spill into its neighbour.
int32_t DriveConfigurationTransfer::PackConfiguration(const CommandConfiguration& configuration, int number)
{
    const uint32_t numberBit = static_cast<uint32_t>(number) & 1u;
    const uint32_t word = (static_cast<uint32_t>(configuration.GetLoopKind()) & 7u) << 1 |
                          (static_cast<uint32_t>(configuration.GetLimiterMode()) & 15u) << 4 |
                          (static_cast<uint32_t>(configuration.GetSourceModifier()) & 31u) << 8 |
                          (static_cast<uint32_t>(configuration.GetGainSet()) & 1u) << 13 | numberBit << 14 |
                          numberBit << 15;
    return static_cast<int32_t>(word);
}

// Reads back the fields of PackConfiguration and ignores the number bits, as the caller already
// knows which configuration it is filling. Setting the loop kind clears the command input, so the
// sources must be stored after this call.
void DriveConfigurationTransfer::UnpackConfiguration(int32_t word, CommandConfiguration& configuration)
{
    const auto bits = static_cast<uint32_t>(word);
    configuration.SetLoopKind(static_cast<int32_t>((bits >> 1) & 7u));
    configuration.SetLimiterMode(static_cast<int32_t>((bits >> 4) & 15u));
    configuration.SetSourceModifier(static_cast<int32_t>((bits >> 8) & 31u));
    configuration.SetGainSet(static_cast<int32_t>((bits >> 13) & 1u));
}

int32_t DriveConfigurationTransfer::BuildFlagMask(const DriveConfigurationSettings& record, int code)
{
    // Bits without a table entry stay 0.
    int32_t mask = 0;
    for (const drive_configuration_transfer::FlagBit& entry : drive_configuration_transfer::MaskTable(code)) {
        if (record.GetDeviceFlag(entry.flag))
            mask |= 1 << entry.bit;
    }
    return mask;
}

void DriveConfigurationTransfer::ApplyFlagMask(DriveConfigurationSettings& record, int code, int32_t mask)
{
    // Clears flags as well as setting them: each flag in the table follows its bit, and flags
    // outside the table are untouched.
    for (const drive_configuration_transfer::FlagBit& entry : drive_configuration_transfer::MaskTable(code))
        record.SetDeviceFlag(entry.flag, (mask & (1 << entry.bit)) != 0);
}

bool DriveConfigurationTransfer::CanOptionsApply(DriveModel& model) const
{
    // Looks at the firmware's network kind in the given model, so the answer may differ between
    // the drive and edited models.
    return drive_configuration_transfer::UsesCanOptions(model.GetControlBoard().GetFirmware().GetNetworkKind());
}

bool DriveConfigurationTransfer::WriteSharedSlot(int slot, int firstCode, int secondCode, bool immediate, bool verified)
{
    const ControlSource* editedSource = m_edited->GetSource(slot);
    if (m_drive->SourceEquals(slot, *editedSource))
        return true;
    // The same source code goes to both parameters of a slot that has two.
    const int32_t code =
        EncodeSource(*editedSource, slot, m_edited->GetDeviceFlag(drive_configuration_transfer::kFlagPwmVariant));
    paramTransfer->SetParameterValueInt(firstCode, code);
    if (secondCode != 0)
        paramTransfer->SetParameterValueInt(secondCode, code);
    m_drive->SetSource(slot, *editedSource);
    // In the deferred mode the value waits in the server for the class write at the end of
    // WriteToDrive.
    if (!immediate)
        return true;
    bool written = paramTransfer->WriteParameterToDrive(firstCode, verified);
    // The second parameter is sent only once the first has been written.
    if (written && secondCode != 0)
        written = paramTransfer->WriteParameterToDrive(secondCode, verified);
    return written;
}

// Sends the word, the sources and the filter placements of one configuration, and makes the drive
// record match step by step. The number must be 0 or 1, as it also indexes the code tables.
bool DriveConfigurationTransfer::WriteConfiguration(int number, bool immediate, bool verified)
{
    CommandConfiguration& drive = *m_drive->GetConfiguration(number);
    const CommandConfiguration& edited = *m_edited->GetConfiguration(number);
    const auto n = static_cast<std::size_t>(number);
    bool ok = true;

    // Comparing the packed words limits the check to the fields that travel in them, and the
    // number bits are equal on both sides.
    const int32_t editedWord = PackConfiguration(edited, number);
    const bool wordChanged = PackConfiguration(drive, number) != editedWord;
    if (wordChanged) {
        const bool set = paramTransfer->SetParameterValueInt(drive_configuration_transfer::kWordCodes[n], editedWord);
        if (immediate && set)
            ok = paramTransfer->WriteParameterToDrive(drive_configuration_transfer::kWordCodes[n], false);
    }

    for (std::size_t i = 0; i < drive_configuration_transfer::kConfigurationSlots.size(); ++i) {
        const int slot = drive_configuration_transfer::kConfigurationSlots[i];
        selectEdited = 0;
        // Codes are compared rather than sources because the PWM variant lives in a flag outside
        // the source. With the same PWM source on both sides, a changed flag still gives 16
        // against 17 and is sent.
        const int32_t driveCode = EncodeSource(*drive.GetSource(slot), slot,
                                               m_drive->GetDeviceFlag(drive_configuration_transfer::kFlagPwmVariant));
        selectEdited = 1;
        const int32_t editedCode = EncodeSource(*edited.GetSource(slot), slot,
                                                m_edited->GetDeviceFlag(drive_configuration_transfer::kFlagPwmVariant));
        if (driveCode == editedCode)
            continue;
        paramTransfer->SetParameterValueInt(drive_configuration_transfer::kSlotCodes[i][n], editedCode);
        drive.SetSource(slot, *edited.GetSource(slot));
        if (immediate)
            ok = paramTransfer->WriteParameterToDrive(drive_configuration_transfer::kSlotCodes[i][n], verified) && ok;
    }

    // Done after the slot loop, which must still see the sources the drive record held. Unpacking
    // earlier would clear the command input and spoil that comparison.
    if (wordChanged) {
        UnpackConfiguration(editedWord, drive);
        // The loop-kind setter cleared the command input.
        drive.SetSource(kSlotCommandInput, *edited.GetSource(kSlotCommandInput));
    }

    // Both sets of masks are taken before ClearPlacements wipes the drive record's points, which
    // PlacementMask reads. The drive stores filters per point, so moving filter 0 from point 1 to
    // point 2 changes two masks: 1 to 0 at the first point and 0 to 1 at the second.
    std::array<int32_t, drive_configuration_transfer::kFilters> editedMasks{};
    std::array<int32_t, drive_configuration_transfer::kFilters> driveMasks{};
    for (int point = 1; point <= drive_configuration_transfer::kFilters; ++point) {
        editedMasks[static_cast<std::size_t>(point - 1)] = drive_configuration_transfer::PlacementMask(edited, point);
        driveMasks[static_cast<std::size_t>(point - 1)] = drive_configuration_transfer::PlacementMask(drive, point);
    }
    drive_configuration_transfer::ClearPlacements(drive);
    for (int point = 1; point <= drive_configuration_transfer::kFilters; ++point) {
        const auto p = static_cast<std::size_t>(point - 1);
        if (editedMasks[p] != driveMasks[p]) {
            const int code = drive_configuration_transfer::kPlacementCodes[p][n];
            if (ok && !paramTransfer->SetParameterValueInt(code, editedMasks[p]))
                ok = false;
            if (immediate)
                ok = paramTransfer->WriteParameterToDrive(code, false) && ok;
        }
        // Runs for unchanged points too, since the clearing above removed their filters as well.
        drive_configuration_transfer::StorePlacement(drive, point, editedMasks[p]);
    }
    return ok;
}

bool DriveConfigurationTransfer::WriteToDrive(bool immediate, bool verified)
{
    // Levelling these flags before the comparison keeps them from counting as a difference. The
    // drive record takes them over even when the method then returns early.
    for (int flag = drive_configuration_transfer::kFirstOwnFlag; flag <= drive_configuration_transfer::kLastOwnFlag;
         ++flag)
        m_drive->SetDeviceFlag(flag, m_edited->GetDeviceFlag(flag));
    if (m_drive->Equals(*m_edited))
        return true;
    bool ok = true;
    selectEdited = 1;

    if (m_drive->IsSecondConfigurationEnabled() != m_edited->IsSecondConfigurationEnabled()) {
        paramTransfer->SetParameterValueInt(drive_configuration_transfer::kSecondConfiguration,
                                            m_edited->IsSecondConfigurationEnabled() ? 1 : 0);
        if (immediate)
            ok = paramTransfer->WriteParameterToDrive(drive_configuration_transfer::kSecondConfiguration, verified);
        // Both records take the state the server now holds, so they agree on this switch whatever
        // became of the request.
        int value = 0;
        if (paramTransfer->GetParameterValueInt(drive_configuration_transfer::kSecondConfiguration, value)) {
            m_drive->SetSecondConfigurationEnabled(value == 1);
            m_edited->SetSecondConfigurationEnabled(value == 1);
        }
    }
    if (m_drive->IsSecondGainSetEnabled() != m_edited->IsSecondGainSetEnabled()) {
        paramTransfer->SetParameterValueInt(drive_configuration_transfer::kSecondGainSet,
                                            m_edited->IsSecondGainSetEnabled() ? 1 : 0);
        if (immediate)
            ok = paramTransfer->WriteParameterToDrive(drive_configuration_transfer::kSecondGainSet, verified) && ok;
        // As with the second configuration, the server's answer settles both records.
        int value = 0;
        if (paramTransfer->GetParameterValueInt(drive_configuration_transfer::kSecondGainSet, value)) {
            m_drive->SetSecondGainSetEnabled(value == 1);
            m_edited->SetSecondGainSetEnabled(value == 1);
        }
    }

    // The flags of mask B do not depend on the sources, so it can go out here, while mask A has to
    // wait until the sources are settled.
    const int32_t editedMaskB = BuildFlagMask(*m_edited, drive_configuration_transfer::kFlagMaskB);
    if (BuildFlagMask(*m_drive, drive_configuration_transfer::kFlagMaskB) != editedMaskB) {
        paramTransfer->SetParameterValueInt(drive_configuration_transfer::kFlagMaskB, editedMaskB);
        if (immediate)
            paramTransfer->WriteParameterToDrive(drive_configuration_transfer::kFlagMaskB, false);
        ApplyFlagMask(*m_drive, drive_configuration_transfer::kFlagMaskB, editedMaskB);
    }

    const bool canOptions = CanOptionsApply(*driveModel);
    if (m_drive->IsStandAloneMode() != m_edited->IsStandAloneMode()) {
        int options = 0;
        // Without an options parameter there is nothing to send, and the drive record simply
        // follows the edit.
        if (!canOptions) {
            m_drive->SetStandAloneMode(m_edited->IsStandAloneMode());
        } else if (paramTransfer->GetParameterValueInt(drive_configuration_transfer::kCanOptions, options)) {
            // Stand-alone mode is bit 0, and the other bits are kept: options of 6 become 7 when
            // it is switched on, and 7 becomes 6 when it is switched off.
            options = m_edited->IsStandAloneMode() ? (options | 1) : (options & ~1);
            paramTransfer->SetParameterValueInt(drive_configuration_transfer::kCanOptions, options);
            if (immediate)
                ok = paramTransfer->WriteParameterToDrive(drive_configuration_transfer::kCanOptions, false) && ok;
            m_drive->SetStandAloneMode(m_edited->IsStandAloneMode());
        } else {
            // Without the current options their other bits cannot be kept:
            // nothing is set and the drive record keeps its value.
            ok = false;
        }
    }

    // The call stands to the left of ok, so the remaining slots are still handled after one has
    // failed. The configuration loop below does the same.
    for (const drive_configuration_transfer::SharedSlotCodes& shared : drive_configuration_transfer::kSharedSlots)
        ok = WriteSharedSlot(shared.slot, shared.first, shared.second, immediate, verified) && ok;

    for (int number = 0; number < 2; ++number)
        ok = WriteConfiguration(number, immediate, verified) && ok;

    // Either configuration using PWM as its command input is enough. This must come after
    // WriteConfiguration, which encodes the sources with the variant flag that may be cleared
    // here.
    const bool pwmInUse =
        m_edited->GetConfiguration(0)->GetSource(kSlotCommandInput)->GetKind() == kSourcePwmAndDirection ||
        m_edited->GetConfiguration(1)->GetSource(kSlotCommandInput)->GetKind() == kSourcePwmAndDirection;
    m_edited->SetDeviceFlag(drive_configuration_transfer::kFlagPwmInUse, pwmInUse);
    if (!pwmInUse)
        m_edited->SetDeviceFlag(drive_configuration_transfer::kFlagPwmVariant, false);

    // The flag is set only if the position feedback is auxiliary encoder 0 and the server reports
    // a nonzero value for its index. A value that cannot be read counts as absent.
    bool auxIndex = false;
    const ControlSource* position = m_edited->GetSource(kSlotPositionFeedback);
    if (position->GetKind() == kSourceAuxiliaryEncoder && position->GetIndex() == 0) {
        int present = 0;
        auxIndex = paramTransfer->GetParameterValueInt(drive_configuration_transfer::kAuxIndexPresent, present) &&
                   present != 0;
    }
    m_edited->SetDeviceFlag(drive_configuration_transfer::kFlagAuxIndex, auxIndex);

    // Built last because the three flags settled above are part of this mask.
    const int32_t editedMaskA = BuildFlagMask(*m_edited, drive_configuration_transfer::kFlagMaskA);
    if (BuildFlagMask(*m_drive, drive_configuration_transfer::kFlagMaskA) != editedMaskA) {
        paramTransfer->SetParameterValueInt(drive_configuration_transfer::kFlagMaskA, editedMaskA);
        if (immediate)
            paramTransfer->WriteParameterToDrive(drive_configuration_transfer::kFlagMaskA, false);
        ApplyFlagMask(*m_drive, drive_configuration_transfer::kFlagMaskA, editedMaskA);
    }

    if (immediate)
        return ok;
    // In the deferred mode everything set so far goes out in these writes. Each result is stored
    // before they are combined, so a failed write does not keep the next one from being tried.
    const bool configurationWritten = paramTransfer->WriteParameterToDrive(
        WholeClassCode(drive_configuration_transfer::kConfigurationClass), verified);
    const bool switchesWritten =
        paramTransfer->WriteParameterToDrive(WholeClassCode(drive_configuration_transfer::kSwitchesClass), verified);
    const bool optionsWritten =
        canOptions ? paramTransfer->WriteParameterToDrive(drive_configuration_transfer::kCanOptions, false) : true;
    return ok && configurationWritten && switchesWritten && optionsWritten;
}

// Decodes one source parameter into a slot. With a configuration the slot belongs to it; with null
// the slot is one of the shared ones in the record. If the server has no value, the slot stays as
// it was and the result is false.
bool DriveConfigurationTransfer::ReadSourceCode(int code, DriveConfigurationSettings& record, int slot,
                                                CommandConfiguration* configuration)
{
    int value = 0;
    if (!paramTransfer->GetParameterValueInt(code, value))
        return false;
    bool hasVariant = false;
    bool pwmVariant = false;
    const ControlSource source = DecodeSource(value, &hasVariant, &pwmVariant);
    // The variant flag belongs to the whole record, and codes other than 16 and 17 say nothing
    // about it, so they leave it alone.
    if (hasVariant)
        record.SetDeviceFlag(drive_configuration_transfer::kFlagPwmVariant, pwmVariant);
    if (configuration)
        configuration->SetSource(slot, source);
    else
        record.SetSource(slot, source);
    return true;
}

void DriveConfigurationTransfer::ReadConfiguration(DriveConfigurationSettings& record, int number)
{
    CommandConfiguration& configuration = *record.GetConfiguration(number);
    const auto n = static_cast<std::size_t>(number);
    int word = 0;
    // The word comes before the sources because unpacking it clears the command input, which the
    // slot loop then fills.
    if (paramTransfer->GetParameterValueInt(drive_configuration_transfer::kWordCodes[n], word))
        UnpackConfiguration(word, configuration);
    for (std::size_t i = 0; i < drive_configuration_transfer::kConfigurationSlots.size(); ++i)
        ReadSourceCode(drive_configuration_transfer::kSlotCodes[i][n], record,
                       drive_configuration_transfer::kConfigurationSlots[i], &configuration);
    // StorePlacement only adds filters, so placements from an earlier read have to go first.
    drive_configuration_transfer::ClearPlacements(configuration);
    for (int point = 1; point <= drive_configuration_transfer::kFilters; ++point) {
        // A point the drive does not report has no filters: the mask of the
        // point before it must not move them.
        int mask = 0;
        if (!paramTransfer->GetParameterValueInt(
                drive_configuration_transfer::kPlacementCodes[static_cast<std::size_t>(point - 1)][n], mask))
            mask = 0;
        drive_configuration_transfer::StorePlacement(configuration, point, mask);
    }
}

bool DriveConfigurationTransfer::ReadIntoModel(int select)
{
    selectEdited = select;
    DriveModel& model = *GetSelectedModel();
    DriveConfigurationSettings& record = model.GetControl().GetDriveConfiguration();

    int value = 0;
    if (paramTransfer->GetParameterValueInt(drive_configuration_transfer::kSecondConfiguration, value))
        record.SetSecondConfigurationEnabled(value != 0);
    if (paramTransfer->GetParameterValueInt(drive_configuration_transfer::kSecondGainSet, value))
        record.SetSecondGainSetEnabled(value != 0);
    if (paramTransfer->GetParameterValueInt(drive_configuration_transfer::kFlagMaskA, value))
        ApplyFlagMask(*m_drive, drive_configuration_transfer::kFlagMaskA, value);
    if (paramTransfer->GetParameterValueInt(drive_configuration_transfer::kFlagMaskB, value))
        ApplyFlagMask(*m_drive, drive_configuration_transfer::kFlagMaskB, value);

    // Neither flag mask has an entry for these two flags; they follow from the signals the control
    // board offers.
    const ControlBoardSettings& board = driveModel->GetControlBoard().GetBoard();
    m_drive->SetDeviceFlag(drive_configuration_transfer::kFlagThermistor,
                           board.FindSignal(kSignalThermistorInput, 0) != nullptr);
    m_drive->SetDeviceFlag(drive_configuration_transfer::kFlagEmulatedEncoder,
                           board.FindSignal(kSignalEncoderOutput, 0) != nullptr);

    // Stand-alone is the default. It is dropped only when the options parameter applies, can be
    // read and has bit 0 clear.
    bool standAlone = true;
    if (CanOptionsApply(model) &&
        paramTransfer->GetParameterValueInt(drive_configuration_transfer::kCanOptions, value) && (value & 1) == 0)
        standAlone = false;
    record.SetStandAloneMode(standAlone);

    // Where a shared slot has two codes, the first is the one read, as kSharedSlots lays down.
    ReadSourceCode(0x2F004B, record, kSlotPositionFeedback, nullptr);
    ReadSourceCode(0x2F0049, record, kSlotVelocityFeedback, nullptr);
    // No parameter selects the current feedback; its source is fixed to the current sense.
    record.SetSource(kSlotCurrentFeedback, ControlSource(kSourceCurrentSense, 0));
    ReadSourceCode(0x2F0001, record, kSlotMotorTemperatureInput, nullptr);
    ReadSourceCode(0x2F000E, record, kSlotCurrentLimitInput, nullptr);

    for (int number = 0; number < 2; ++number)
        ReadConfiguration(record, number);
    // True means the drive and edited records differ after the read.
    return !m_drive->Equals(*m_edited);
}

bool DriveConfigurationTransfer::ReadFromDrive(bool)
{
    // Refreshes the server's copy of the class; the records change only when ReadIntoModel runs
    // afterwards. The parameter is unnamed because the read is requested without verification in
    // either case.
    return paramTransfer->ReadParameterFromDrive(WholeClassCode(drive_configuration_transfer::kConfigurationClass),
                                                 false);
}

void DriveConfigurationTransfer::RevertEdits()
{
    // The edited record becomes a copy of the drive record, so a WriteToDrive that follows finds
    // nothing to send.
    m_edited->CopyFrom(*m_drive);
}

}  // namespace qvx_drive
