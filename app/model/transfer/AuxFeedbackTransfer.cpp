/*
 * Translates between the drive's auxiliary encoder parameters and the device objects of the model.
 * The source is offered once by NextSource; ReadDevice and WriteDevice then act by slot, and only
 * the position feedback slot carries encoder settings, through ReadEncoder and WriteEncoder. Those
 * two mirror each other, so a change to the polarity, the unit text or the factor of four in one
 * must be made in the other. ReadFromDrive and WriteBlocks move the parameters as one block.
 */
#include "app/model/transfer/AuxFeedbackTransfer.h"

#include "app/model/CreateDevice.h"
#include "app/model/DriveModel.h"
#include "app/model/Encoder.h"
#include "app/model/SourceSlotInfo.h"
#include "app/model/transfer/IParamTransfer.h"
#include "app/model/transfer/TransferClass.h"
#include "app/units/UnitDefinitions.h"
#include "app/units/UnitRegistry.h"

#include <cctype>
#include <cfloat>
#include <string>

namespace qvx_drive {

namespace {
namespace aux_feedback_transfer {

constexpr int kTransferClass = 3;
constexpr int kEnable = 0x240022;
constexpr int kLinear = 0x240023;
constexpr int kLinesPerUnit = 0x240024;
constexpr int kResolutionText = 0x240025;
constexpr int kPolarity = 0x240026;
constexpr int kIndexInUse = 0x240027;
constexpr int kBlock = 0x40240000;
constexpr int kCommandSlot = 0;
constexpr int kPositionFeedbackSlot = 3;
// Units of a linear encoder without a known length unit, and of a rotary one.
constexpr int kUnitMillimetre = 14;
constexpr int kUnitRevolution = 13;
constexpr int kDimensionOfAngle = 1;
constexpr int kLengthQuantity = 2;
// The drive counts four edges per line.
constexpr double kEdgesPerLine = 4.0;

}  // namespace aux_feedback_transfer
}  // namespace

AuxFeedbackTransfer::AuxFeedbackTransfer(IParamTransfer* paramTransfer_, DriveModel* driveModel_,
                                         DriveModel* editedModel_)
    : SourceTransfer(paramTransfer_, driveModel_, editedModel_)
{
}

int AuxFeedbackTransfer::GetDependencies(const int** classes)
{
    return GetTransferClassDependencies(aux_feedback_transfer::kTransferClass, classes);
}

bool AuxFeedbackTransfer::ReadFromDrive(bool verified)
{
    return paramTransfer->ReadParameterFromDrive(aux_feedback_transfer::kBlock, verified);
}

void AuxFeedbackTransfer::GetRange(int code, double* resolution, double* minimum, double* maximum)
{
    if (code != aux_feedback_transfer::kLinesPerUnit)
        return;
    if (resolution)
        *resolution = 0.0;
    if (minimum)
        *minimum = 0.0;
    if (maximum)
        *maximum = DBL_MAX;
}

// Steps a cursor over the sources of this class, of which there is one: a cursor of another kind
// is moved to auxiliary encoder 0, and the next call, finding it there, ends the walk.
bool AuxFeedbackTransfer::NextSource(ControlSource& cursor)
{
    if (cursor.GetKind() == kSourceAuxiliaryEncoder)
        return false;
    cursor = ControlSource(kSourceAuxiliaryEncoder, 0);
    return true;
}

// The kind of the original decides what is created: an auxiliary feedback device stays one, a
// generic device becomes a second encoder, and other kinds give null. The new device belongs to
// the selected model and takes its contents from AssignFrom.
std::unique_ptr<Device> AuxFeedbackTransfer::CloneDevice(const Device& from)
{
    std::unique_ptr<Device> clone;
    if (from.GetKind() == kDeviceAuxiliaryFeedback)
        clone = CreateDevice(kDeviceAuxiliaryFeedback, 0, 0, *GetSelectedModel());
    else if (from.GetKind() == kDeviceGeneric)
        clone = CreateDevice(kDeviceSecondEncoder, 0, 0, *GetSelectedModel());
    if (clone)
        clone->AssignFrom(from);
    return clone;
}

// As a command input the device is created bare, with no parameter read into it. Slots other than
// command and position feedback have no device here and give null.
std::unique_ptr<Device> AuxFeedbackTransfer::ReadDevice(ControlSource&, int slot, int)
{
    if (slot == aux_feedback_transfer::kCommandSlot)
        return CreateDevice(kDeviceSecondEncoder, 0, 0, *GetSelectedModel());
    if (slot == aux_feedback_transfer::kPositionFeedbackSlot)
        return ReadEncoder();
    return nullptr;
}

std::unique_ptr<Device> AuxFeedbackTransfer::ReadEncoder()
{
    std::unique_ptr<Device> device = CreateDevice(kDeviceAuxiliaryFeedback, 0, 0, *driveModel);
    auto* encoder = dynamic_cast<Encoder*>(device.get());
    // Also catches a failed creation, since the cast of a null pointer is null.
    if (encoder == nullptr)
        return nullptr;
    int value = 0;
    // The drive holds the inverse of the device's polarity, as it is written.
    if (paramTransfer->GetParameterValueInt(aux_feedback_transfer::kPolarity, value))
        encoder->SetPolarity((value & 1) != 0 ? 0 : 1);
    int unit = aux_feedback_transfer::kUnitRevolution;
    // The success test must come first: after a failed call, value may still hold the polarity
    // from above, and a 1 there would pass for a linear encoder.
    if (paramTransfer->GetParameterValueInt(aux_feedback_transfer::kLinear, value) && value == 1) {
        // Millimetre stands unless the text names a known length unit, so a missing text, one
        // without a slash or an unknown name all end up here.
        unit = aux_feedback_transfer::kUnitMillimetre;
        std::string text;
        if (paramTransfer->GetParameterString(aux_feedback_transfer::kResolutionText, text)) {
            const std::size_t slash = text.find('/');
            if (slash != std::string::npos) {
                // The unit is what follows the first slash: "Lines/Inch" gives "Inch", looked up
                // as "inch".
                std::string name = text.substr(slash + 1);
                // The cast to unsigned char is needed because tolower is undefined for negative
                // values, which a plain char can hold for non-ASCII letters.
                for (char& c : name)
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                const int found = LookupUnitId(name, aux_feedback_transfer::kLengthQuantity);
                if (found >= 0)
                    unit = found;
            }
        }
    }
    encoder->SetUnit(unit);
    double lines = 0.0;
    // Edges become lines: 8192 from the drive is stored as 2048.
    if (paramTransfer->GetParameterValueDouble(aux_feedback_transfer::kLinesPerUnit, lines))
        encoder->SetResolution(lines / aux_feedback_transfer::kEdgesPerLine);
    if (paramTransfer->GetParameterValueInt(aux_feedback_transfer::kIndexInUse, value))
        encoder->SetIndexCount(value != 0 ? 1 : 0);
    return device;
}

bool AuxFeedbackTransfer::WriteDevice(Device* device, int slot, int)
{
    // In other slots there is nothing to set, which counts as success.
    return slot == aux_feedback_transfer::kPositionFeedbackSlot ? WriteEncoder(device) : true;
}

bool AuxFeedbackTransfer::WriteEncoder(const Device* device)
{
    const auto* encoder = dynamic_cast<const Encoder*>(device);
    if (encoder == nullptr)
        return false;
    const UnitRegistry& registry = UnitRegistry::Instance();
    const int unit = encoder->GetUnit();
    // The sign is tested first so that a negative unit never reaches the registry. An unregistered
    // unit gets dimension -1, which is not an angle, so it is written as linear and the resolution
    // text is left alone.
    const bool registered = unit >= 0 && registry.GetUnit(unit) != nullptr;
    const int dimension = registered ? registry.GetUnitDimension(unit) : -1;
    bool ok = paramTransfer->SetParameterValueInt(aux_feedback_transfer::kEnable, 1);
    // Here and below the setter stands to the left of "&& ok", so it runs even after an earlier
    // failure; the other way round, one failure would skip the remaining parameters.
    ok = paramTransfer->SetParameterValueInt(aux_feedback_transfer::kPolarity, encoder->GetPolarity() == 0 ? 1 : 0) &&
         ok;
    ok = paramTransfer->SetParameterValueInt(aux_feedback_transfer::kLinear,
                                             dimension != aux_feedback_transfer::kDimensionOfAngle ? 1 : 0) &&
         ok;
    if (registered)
        ok = paramTransfer->SetParameterString(aux_feedback_transfer::kResolutionText,
                                               "Lines/" + registry.GetUnitName(unit)) &&
             ok;
    // The reverse of the read: 2048 lines per unit are written as 8192 edges.
    ok = paramTransfer->SetParameterValueDouble(aux_feedback_transfer::kLinesPerUnit,
                                                encoder->GetLinesPerUnit() * aux_feedback_transfer::kEdgesPerLine) &&
         ok;
    ok = paramTransfer->SetParameterValueInt(aux_feedback_transfer::kIndexInUse,
                                             encoder->GetIndexCount() != 0 ? 1 : 0) &&
         ok;
    return ok;
}

// Only the enable flag is dropped; the other encoder parameters keep their values. WriteEncoder
// sets the flag again.
bool AuxFeedbackTransfer::ClearSource(ControlSource&, int)
{
    return paramTransfer->SetParameterValueInt(aux_feedback_transfer::kEnable, 0);
}

bool AuxFeedbackTransfer::WriteBlocks()
{
    return paramTransfer->WriteParameterToDrive(aux_feedback_transfer::kBlock, false);
}

}  // namespace qvx_drive
