/*
 * Brings the motion engine's state and a few board values into the model; nothing goes the other
 * way. ReadFromDrive refreshes the engine parameters, and ReadIntoModel then splits or translates
 * what the parameters hold and stores it in the selected record. The board values lie outside the
 * engine block, so they are taken as they stand.
 */
#include "app/model/transfer/MotionEngineTransfer.h"

#include "app/model/DriveModel.h"
#include "app/model/MotionEngineSettings.h"
#include "app/model/transfer/IParamTransfer.h"

#include <array>

namespace qvx_drive {

namespace {
namespace motion_engine_transfer {

constexpr int kEngineBlock = 0x406F0000;
constexpr int kEngineWord = 0x6F0000;
constexpr int kEngineValue1 = 0x6F0001;
constexpr int kStatus = 0x6F0005;
constexpr int kEngineValue6 = 0x6F0006;
constexpr int kBoardByte16 = 0x2C0016;
constexpr int kBoardByte17 = 0x2C0017;
constexpr int kBoardValue18 = 0x2C0018;
constexpr int kBoardValue18Default = 1024;
constexpr int kTranslatedStatus = 0x2B0033;
constexpr int kMotionEngineFeature = 12;
constexpr std::array<int32_t, 8> kStatusMap = {0, 1, 2, 3, 14, 15, 12, 13};

}  // namespace motion_engine_transfer
}  // namespace

MotionEngineTransfer::MotionEngineTransfer(IParamTransfer* paramTransfer_, DriveModel* driveModel_,
                                           DriveModel* editedModel_)
    : ClassTransfer(paramTransfer_, driveModel_, editedModel_),
      m_drive(&driveModel_->GetMotion().GetMotionEngine()),
      m_edited(&editedModel_->GetMotion().GetMotionEngine())
{
}

// Only the low byte counts, so even a negative word cannot index outside the table. 0x0106 has the
// low byte 6 and gives 12; 0x09 lies past the table and gives 14.
int32_t MotionEngineTransfer::TranslateStatus(int32_t driveStatus)
{
    const int32_t low = driveStatus & 0xFF;
    return low < static_cast<int32_t>(motion_engine_transfer::kStatusMap.size())
               ? motion_engine_transfer::kStatusMap[static_cast<std::size_t>(low)]
               : 14;
}

bool MotionEngineTransfer::WriteToDrive(bool, bool)
{
    return false;
}

bool MotionEngineTransfer::ReadIntoModel(int select)
{
    selectEdited = select;
    MotionEngineSettings& record = GetSelectedModel()->GetMotion().GetMotionEngine();
    int byte16 = 0;
    int byte17 = 0;
    // The two bytes are stored as a pair: if either is missing, both keep their earlier values.
    if (paramTransfer->GetParameterValueInt(motion_engine_transfer::kBoardByte16, byte16) &&
        paramTransfer->GetParameterValueInt(motion_engine_transfer::kBoardByte17, byte17)) {
        record.SetBoardByte16(byte16 & 0xFF);
        record.SetBoardByte17(byte17 & 0xFF);
    }
    int value = 0;
    // Unlike the other fields, a missing value is replaced by 1024 instead of leaving the record
    // as it was.
    record.SetBoardValue18(paramTransfer->GetParameterValueInt(motion_engine_transfer::kBoardValue18, value)
                               ? value
                               : motion_engine_transfer::kBoardValue18Default);
    // A word of 0x1234 is stored as 0x12 and 0x34.
    if (paramTransfer->GetParameterValueInt(motion_engine_transfer::kEngineWord, value)) {
        record.SetEngineWordHigh(value >> 8);
        record.SetEngineWordLow(value & 0xFF);
    }
    if (paramTransfer->GetParameterValueInt(motion_engine_transfer::kEngineValue1, value))
        record.SetEngineValue1(value);
    if (paramTransfer->GetParameterValueInt(motion_engine_transfer::kEngineValue6, value))
        record.SetEngineValue6(value);
    // Without the translated status parameter the word is stored whole, upper bytes included.
    if (paramTransfer->GetParameterValueInt(motion_engine_transfer::kStatus, value))
        record.SetStatus(paramTransfer->IsAvailable(motion_engine_transfer::kTranslatedStatus) ? TranslateStatus(value)
                                                                                               : value);
    return !m_drive->Equals(*m_edited);
}

bool MotionEngineTransfer::ReadFromDrive(bool verified)
{
    // Comes first: firmware that lacks the feature counts as a successful read, and the values are
    // neither fetched nor zeroed.
    if (driveModel->GetControlBoard().GetFirmware().LacksFeature(motion_engine_transfer::kMotionEngineFeature))
        return true;
    if (paramTransfer->IsConnected())
        return paramTransfer->ReadParameterFromDrive(motion_engine_transfer::kEngineBlock, verified);
    // The zeros go to the parameters only; the record changes when ReadIntoModel next runs. The
    // board values are left alone.
    for (int code : {motion_engine_transfer::kEngineWord, motion_engine_transfer::kEngineValue1,
                     motion_engine_transfer::kEngineValue6, motion_engine_transfer::kStatus})
        paramTransfer->SetParameterValueInt(code, 0);
    return true;
}

void MotionEngineTransfer::RevertEdits()
{
    m_edited->CopyFrom(*m_drive);
}

}  // namespace qvx_drive
