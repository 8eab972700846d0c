/*
 * Carries the control board's firmware record between the parameter server and the two models.
 * ReadIntoModel fills the selected model's record from the server and answers whether the drive
 * and edited records now differ. WriteToDrive goes the other way: it puts the differing edited
 * values on the server, then has them written one by one or as a whole class. After each value is
 * set, the server's answer is copied into both records, so a successful round trip leaves them
 * equal. ReadFromDrive only asks the server to refresh its values, so a ReadIntoModel must follow
 * before a record shows them.
 */
#include "app/model/transfer/ControlBoardFirmwareTransfer.h"

#include "app/model/DriveModel.h"
#include "app/model/transfer/IParamTransfer.h"
#include "app/model/transfer/TransferClass.h"

#include <array>
#include <cstdint>
#include <string>

namespace qvx_drive {

namespace {
namespace control_board_firmware_transfer {

constexpr int kFirmwareClass = 0x2C;
constexpr int kVersionText = 0x2C0001;
constexpr int kNetworkKind = 0x2C000B;
constexpr int kModeWord = 0x2C000C;
constexpr int kCommandedInputEight = 0x340007;
constexpr int kNewerFunctionality = 0x4E006A;
constexpr int kNoCode = 0;

// The parameter telling whether a feature is present, by feature bit, for
// older firmware and for firmware with kNewerFunctionality. kNoCode in the
// older column: taken as present for bits 2 to 6, always missing for bit 13.
struct FeatureRow {
    int older;
    int newer;
    bool olderMissing;
};

// The array index is the bit number in the missing-features mask, so rows must keep their order
// and a new feature goes at the end.
constexpr std::array<FeatureRow, 14> kFeatures = {{
    {0x4E0033, 0x4E006B, false},  // velocity loop
    {0x4E0038, 0x4E006D, false},  // position loop
    {kNoCode, 0x4E0073, false},
    {kNoCode, 0x4E0077, false},
    {kNoCode, 0x4E007E, false},
    {kNoCode, 0x4E0080, false},
    {kNoCode, 0x4E0082, false},
    {0x4E003D, 0x4E0079, false},  // capture
    {0x4E0042, 0x4E006F, false},  // command profiler
    {0x4E0047, 0x4E0071, false},  // S-curve
    {0x4E004C, 0x4E0075, false},  // PVT
    {0x4E0060, 0x4E0084, false},  // thermistor
    {0x4E0065, 0x4E007C, false},  // motion engine
    {kNoCode, 0x4E04D0, true},
}};

// Extension bank counts: resource type and the code of bank 0's entry;
// banks are kBankStride codes apart.
struct BankRow {
    int type;
    int code;
};
constexpr std::array<BankRow, 4> kBanks = {{{0, 0x4E0399}, {1, 0x4E0435}, {6, 0x4E0261}, {7, 0x4E02FD}}};
// Four banks of 39 codes fill the gap to the next type exactly: type 0 uses 0x4E0399, 0x4E03C0,
// 0x4E03E7 and 0x4E040E, and one stride further is 0x4E0435, where type 1 begins.
constexpr int kBankStride = 39;
constexpr int kBanksPerType = 4;

}  // namespace control_board_firmware_transfer
}  // namespace

// Both models are dereferenced here, so neither may be null. The record pointers refer into the
// models, which must outlive this object.
ControlBoardFirmwareTransfer::ControlBoardFirmwareTransfer(IParamTransfer* paramTransfer_, DriveModel* driveModel_,
                                                           DriveModel* editedModel_)
    : ClassTransfer(paramTransfer_, driveModel_, editedModel_),
      m_drive(&driveModel_->GetControlBoard().GetFirmware()),
      m_edited(&editedModel_->GetControlBoard().GetFirmware())
{
}

bool ControlBoardFirmwareTransfer::ReadIntoModel(int select)
{
    selectEdited = select;
    ControlBoardFirmwareSettings& record = GetSelectedModel()->GetControlBoard().GetFirmware();

    std::string text;
    if (paramTransfer->GetParameterString(control_board_firmware_transfer::kVersionText, text))
        record.SetVersionText(text);
    // One variable serves both integer reads; it is used only after a successful get, so a failed
    // read leaves that field of the record as it was.
    int value = 0;
    if (paramTransfer->GetParameterValueInt(control_board_firmware_transfer::kNetworkKind, value))
        record.SetNetworkKind(value);
    if (paramTransfer->GetParameterValueInt(control_board_firmware_transfer::kModeWord, value))
        record.SetModeWord(value);
    record.SetInterfaceInputCount(
        paramTransfer->IsAvailable(control_board_firmware_transfer::kCommandedInputEight) ? 8 : 4);

    // Every read shows the features the server holds now: a record read
    // before the drive's values arrived finds them all missing, and only a
    // mask built afresh lets a later read find them present.
    const bool newer = paramTransfer->IsAvailable(control_board_firmware_transfer::kNewerFunctionality);
    uint32_t missingFeatures = 0;
    for (int bit = 0; bit < static_cast<int>(control_board_firmware_transfer::kFeatures.size()); ++bit) {
        const control_board_firmware_transfer::FeatureRow& row =
            control_board_firmware_transfer::kFeatures[static_cast<std::size_t>(bit)];
        const int code = newer ? row.newer : row.older;
        bool missing = false;
        // A row without a code for this firmware is decided by the table alone, with no request to
        // the server.
        if (code == control_board_firmware_transfer::kNoCode) {
            missing = row.olderMissing;
        } else {
            int present = 0;
            // A failed get counts as missing, just like a value of 0. On older firmware lacking
            // only bits 0 and 13, the mask becomes 0x1 | 0x2000 = 0x2001.
            missing = !paramTransfer->GetParameterValueInt(code, present) || present == 0;
        }
        if (missing)
            missingFeatures |= 1u << bit;
    }
    record.SetMissingFeatures(missingFeatures);

    // The bank codes are consulted only with the newer functionality; otherwise the counts already
    // held stay untouched.
    if (newer) {
        for (const control_board_firmware_transfer::BankRow& bank : control_board_firmware_transfer::kBanks) {
            int count = 0;
            for (int k = 0; k < control_board_firmware_transfer::kBanksPerType; ++k) {
                int entry = 0;
                // An unreadable entry is skipped while a readable 0 ends the search. Entries of 1,
                // unreadable, 1, 0 therefore give a count of 2.
                if (!paramTransfer->GetParameterValueInt(bank.code + control_board_firmware_transfer::kBankStride * k,
                                                         entry))
                    continue;
                if (entry == 0)
                    break;
                ++count;
            }
            m_drive->SetResourceCount(bank.type, count);
        }
    }
    return !m_drive->Equals(*m_edited);
}

// The getter and setter are passed as member pointers so that the network kind and the mode word
// share one sequence. Without perParameter the value only reaches the server here, the answer is
// true, and the caller must still send the class.
bool ControlBoardFirmwareTransfer::WriteWord(int code, int (ControlBoardFirmwareSettings::*get)() const,
                                             void (ControlBoardFirmwareSettings::*set)(int), bool perParameter,
                                             bool verified)
{
    bool ok = true;
    paramTransfer->SetParameterValueInt(code, (m_edited->*get)());
    if (perParameter)
        ok = paramTransfer->WriteParameterToDrive(code, verified);
    int value = 0;
    // The server may hold something other than what was set, so both records take its value and
    // stop differing. When the get fails, both keep their old values and the difference remains
    // for a later write.
    if (paramTransfer->GetParameterValueInt(code, value)) {
        (m_drive->*set)(value);
        (m_edited->*set)(value);
    }
    return ok;
}

bool ControlBoardFirmwareTransfer::WriteToDrive(bool perParameter, bool verified)
{
    // Equal records count as a success and nothing is sent, not even the whole class.
    if (m_drive->Equals(*m_edited))
        return true;
    bool ok = true;
    selectEdited = 1;
    if (m_drive->GetVersionText() != m_edited->GetVersionText()) {
        paramTransfer->SetParameterString(control_board_firmware_transfer::kVersionText, m_edited->GetVersionText());
        if (perParameter)
            ok = paramTransfer->WriteParameterToDrive(control_board_firmware_transfer::kVersionText, verified);
        std::string text;
        if (paramTransfer->GetParameterString(control_board_firmware_transfer::kVersionText, text)) {
            m_drive->SetVersionText(text);
            m_edited->SetVersionText(text);
        }
    }
    // WriteWord stands before ok in the condition on purpose: with the order reversed, an earlier
    // failure would short-circuit the call and this word would never be set or written.
    if (m_drive->GetNetworkKind() != m_edited->GetNetworkKind())
        ok = WriteWord(control_board_firmware_transfer::kNetworkKind, &ControlBoardFirmwareSettings::GetNetworkKind,
                       &ControlBoardFirmwareSettings::SetNetworkKind, perParameter, verified) &&
             ok;
    if (m_drive->GetModeWord() != m_edited->GetModeWord())
        ok = WriteWord(control_board_firmware_transfer::kModeWord, &ControlBoardFirmwareSettings::GetModeWord,
                       &ControlBoardFirmwareSettings::SetModeWord, perParameter, verified) &&
             ok;
    if (perParameter)
        return ok;
    // In whole-class mode the steps above only prepared the server's values; this single write
    // carries them to the drive, and its result alone is the answer.
    return paramTransfer->WriteParameterToDrive(WholeClassCode(control_board_firmware_transfer::kFirmwareClass),
                                                verified);
}

bool ControlBoardFirmwareTransfer::ReadFromDrive(bool verified)
{
    return paramTransfer->ReadParameterFromDrive(WholeClassCode(control_board_firmware_transfer::kFirmwareClass),
                                                 verified);
}

void ControlBoardFirmwareTransfer::RevertEdits()
{
    m_edited->CopyFrom(*m_drive);
}

}  // namespace qvx_drive
