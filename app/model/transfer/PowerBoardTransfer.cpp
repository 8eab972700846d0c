/*
 * Fills the power board's ratings and shunt values from the parameter server and offers them for
 * display. A constant table gives the code, number format, scale and destination of a value, and
 * the read walks it in order. That order matters, because the shunt configuration must be stored
 * before the board is asked for its internal shunt record. Display and revert work on the edited
 * board, and nothing is sent to the drive.
 */
#include "app/model/transfer/PowerBoardTransfer.h"

#include "app/model/DriveModel.h"
#include "app/model/transfer/IParamTransfer.h"
#include "app/model/transfer/TransferClass.h"

#include <array>

namespace qvx_drive {

namespace {
namespace power_board_transfer {

constexpr int kPowerBoardClass = 0x19;
constexpr int kShuntConfiguration = 0x190022;

// Which record value a row fills: a rating of the board, or a value of the
// internal shunt record (configurations 1 and 3 have one).
enum class Target { kBoard, kShuntConfiguration, kInternalShunt };

// Only kBoard rows have get and set; for the other targets both are null, so code must look at
// target before it calls them. The scale turns the transferred number into the stored one: 4200 at
// a scale of 0.1 is stored as 420.
struct PowerBoardRow {
    int code;
    bool readAsDouble;
    double scale;
    bool formatSigned;
    int totalBits;
    int fractionBits;
    Target target;
    double (*get)(const PowerBoard&);
    void (*set)(PowerBoard&, double);
    int shuntValue;  // index in the internal shunt record
};

// The accessors are template arguments because get and set are plain function pointers, and a
// lambda can convert to one only if it captures nothing.
template <double (PowerBoard::*Getter)() const, void (PowerBoard::*Setter)(double)>
constexpr PowerBoardRow Rating(int code, bool readAsDouble, double scale, bool formatSigned, int totalBits,
                               int fractionBits)
{
    return {code,
            readAsDouble,
            scale,
            formatSigned,
            totalBits,
            fractionBits,
            Target::kBoard,
            [](const PowerBoard& board) { return (board.*Getter)(); },
            [](PowerBoard& board, double value) { (board.*Setter)(value); },
            0};
}

// Makes an integer row without accessors. Its value is reached by index in the shunt record, and
// ReadIntoModel relies on readAsDouble being false here, as the test for a missing record sits in
// the integer branch.
constexpr PowerBoardRow Shunt(int code, int value, int totalBits)
{
    return {code, false, 1.0, false, totalBits, 0, Target::kInternalShunt, nullptr, nullptr, value};
}

// In the order the read takes them; the internal shunt rows are read only
// when the board has an internal shunt record, after the configuration.
constexpr std::array<PowerBoardRow, 11> kRows = {
    Rating<&PowerBoard::GetSwitchingFrequency, &PowerBoard::SetSwitchingFrequency>(0x190023, true, 1000.0, true, 32,
                                                                                   16),
    Rating<&PowerBoard::GetRcfcSetting, &PowerBoard::SetRcfcSetting>(0x19002A, false, 1.0, false, 16, 0),
    Rating<&PowerBoard::GetBusOverVoltage, &PowerBoard::SetBusOverVoltage>(0x190008, false, 0.1, false, 16, 0),
    Rating<&PowerBoard::GetBusUnderVoltage, &PowerBoard::SetBusUnderVoltage>(0x190007, false, 0.1, false, 16, 0),
    Rating<&PowerBoard::GetRatedPeakCurrent, &PowerBoard::SetRatedPeakCurrent>(0x19000B, false, 0.1, false, 16, 0),
    Rating<&PowerBoard::GetRatedContinuousCurrent, &PowerBoard::SetRatedContinuousCurrent>(0x19000C, false, 0.1, false,
                                                                                           16, 0),
    PowerBoardRow{kShuntConfiguration, false, 1.0, true, 32, 16, Target::kShuntConfiguration, nullptr, nullptr, 0},
    Rating<&PowerBoard::GetShuntMaximumFrequency, &PowerBoard::SetShuntMaximumFrequency>(0x190019, false, 1000.0, false,
                                                                                         8, 0),
    Rating<&PowerBoard::GetShuntMaximumContinuousCurrent, &PowerBoard::SetShuntMaximumContinuousCurrent>(
        0x190021, false, 1.0, false, 8, 0),
    Shunt(0x19001A, 0, 16),  // rated power
    Shunt(0x190020, 2, 8),   // resistance
};

// Returns null for a code outside the table, and callers have to choose their own default.
const PowerBoardRow* FindRow(int code)
{
    for (const PowerBoardRow& row : kRows) {
        if (row.code == code)
            return &row;
    }
    return nullptr;
}

// Number under which the board hands out its internal shunt record, not an index into that record.
constexpr int kInternalShunt = 1;

}  // namespace power_board_transfer
}  // namespace

PowerBoardTransfer::PowerBoardTransfer(IParamTransfer* paramTransfer_, DriveModel* driveModel_,
                                       DriveModel* editedModel_)
    : ClassTransfer(paramTransfer_, driveModel_, editedModel_),
      m_driveBoard(&driveModel_->GetPowerStage().GetPowerBoard()),
      m_editedBoard(&editedModel_->GetPowerStage().GetPowerBoard())
{
}

// Refuses both kinds of write, so callers must not take false as a sign of a lost connection.
bool PowerBoardTransfer::WriteToDrive(bool, bool)
{
    return false;
}

bool PowerBoardTransfer::ReadIntoModel(int select)
{
    selectEdited = select;
    PowerBoard& board = GetSelectedModel()->GetPowerStage().GetPowerBoard();
    // A parameter the server cannot deliver is skipped, and its field keeps the value it had. One
    // failure does not stop the rows after it.
    for (const power_board_transfer::PowerBoardRow& row : power_board_transfer::kRows) {
        double value = 0.0;
        if (row.readAsDouble) {
            if (!paramTransfer->GetParameterValueDouble(row.code, value))
                continue;
        } else {
            // Checked for each shunt row because the record may be absent. Without the test the
            // call to SetValue below would go through a null pointer.
            if (row.target == power_board_transfer::Target::kInternalShunt &&
                !board.GetShuntRecord(power_board_transfer::kInternalShunt))
                continue;
            int whole = 0;
            if (!paramTransfer->GetParameterValueInt(row.code, whole))
                continue;
            value = whole;
            // The configuration is stored as an integer without scaling. The row has no setter, so
            // it must leave the loop pass here and not reach row.set below.
            if (row.target == power_board_transfer::Target::kShuntConfiguration) {
                board.SetShuntConfiguration(whole);
                continue;
            }
        }
        // The record is known to exist at this point, since rows with this target passed the test
        // in the integer branch.
        if (row.target == power_board_transfer::Target::kInternalShunt)
            board.GetShuntRecord(power_board_transfer::kInternalShunt)->SetValue(row.shuntValue, value * row.scale);
        else
            row.set(board, value * row.scale);
    }
    // Reports whether the two boards differ, not whether the read succeeded. A read with skipped
    // parameters can return either value.
    return !m_driveBoard->Equals(*m_editedBoard);
}

bool PowerBoardTransfer::ReadFromDrive(bool verified)
{
    // Brings the class to the server only; ReadIntoModel has to follow before the boards show the
    // new values.
    return paramTransfer->ReadParameterFromDrive(WholeClassCode(power_board_transfer::kPowerBoardClass), verified);
}

void PowerBoardTransfer::RevertEdits()
{
    m_editedBoard->CopyFrom(*m_driveBoard);
}

// Reads the edited board directly and leaves selectEdited alone, which is possible because scale
// and format come from the table and not from a model.
double PowerBoardTransfer::GetValue(int code, double displayFactor)
{
    const FixedPointFormat* format = GetFormat(code);
    const power_board_transfer::PowerBoardRow* row = power_board_transfer::FindRow(code);
    double value = 0.0;
    if (row) {
        switch (row->target) {
        case power_board_transfer::Target::kBoard:
            value = row->get(*m_editedBoard);
            break;
        case power_board_transfer::Target::kShuntConfiguration:
            value = m_editedBoard->GetShuntConfiguration();
            break;
        case power_board_transfer::Target::kInternalShunt:
            // Without an internal shunt record the value stays 0, the same as for an unknown code.
            if (const ShuntRecord* shunt = m_editedBoard->GetShuntRecord(power_board_transfer::kInternalShunt))
                value = shunt->GetValue(row->shuntValue);
            break;
        }
    }
    // Rounds to what the parameter's format can hold, so the display shows a value the drive can
    // represent.
    return format ? format->QuantizeScaled(value, GetScale(code), displayFactor) : value;
}

// The same scale is used on reading and for display, so a change in the table affects both.
double PowerBoardTransfer::GetScale(int code)
{
    const power_board_transfer::PowerBoardRow* row = power_board_transfer::FindRow(code);
    return row ? row->scale : 1.0;
}

const FixedPointFormat* PowerBoardTransfer::GetFormat(int code)
{
    const power_board_transfer::PowerBoardRow* row = power_board_transfer::FindRow(code);
    // An unknown code gets a signed format with 16 whole and 16 fraction bits instead of null, so
    // its 0 takes the same path as other values.
    if (!row)
        return GetFixedPointFormat(true, 32, 16);
    return GetFixedPointFormat(row->formatSigned, row->totalBits, row->fractionBits);
}

}  // namespace qvx_drive
