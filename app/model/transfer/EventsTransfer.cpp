/*
 * Moves event states between the parameter server and the model, sixteen events to a word and one
 * bit to an event. A read takes two steps: ReadFromDrive requests the blocks, then ReadIntoModel
 * unpacks their words into the active and latched marks of the drive record. A latched mark
 * cleared in the edited record is a reset request, which WriteToDrive finds by comparing the two
 * records. Both records belong to the models, so the models must outlive the transfer.
 */
#include "app/model/transfer/EventsTransfer.h"

#include "app/model/DriveModel.h"
#include "app/model/EventSettings.h"
#include "app/model/transfer/IParamTransfer.h"

#include <array>
#include <cstdint>

namespace qvx_drive {

namespace {
namespace events_transfer {

// Event 16j + b is bit b of status word j.
constexpr std::array<int, 8> kPresentWords = {0x0D0003, 0x0D0004, 0x0D0005, 0x0D0002,
                                              0x0D0001, 0x0D0000, 0x0D0007, 0x6F0006};
constexpr std::array<int, 6> kHistoryWords = {0x270003, 0x270004, 0x270005, 0x270002, 0x270001, 0x270000};
constexpr std::array<int, 6> kResetWords = {0x1C0003, 0x1C0004, 0x1C0005, 0x1C0002, 0x1C0001, 0x1C0000};
constexpr int kPresentBlock = 0x400D0000;
constexpr int kHistoryBlock = 0x40270000;
constexpr int kResetBlock = 0x401C0000;
// Events 112 to 127, the last of kPresentWords, lie outside the 0x0D block, so ReadFromDrive
// requests them separately.
constexpr int kHighEvents = 0x6F0006;
// Six reset words of 16 bits each; events from 96 up have neither a history word nor a reset word.
constexpr int kResettableEvents = 96;

}  // namespace events_transfer
}  // namespace

EventsTransfer::EventsTransfer(IParamTransfer* paramTransfer_, DriveModel* driveModel_, DriveModel* editedModel_)
    : ClassTransfer(paramTransfer_, driveModel_, editedModel_),
      m_drive(&driveModel_->GetMonitoring().GetEvents()),
      m_edited(&editedModel_->GetMonitoring().GetEvents())
{
}

bool EventsTransfer::WriteToDrive(bool, bool verified)
{
    if (m_drive->Equals(*m_edited))
        return true;
    selectEdited = 1;

    std::array<uint16_t, events_transfer::kResetWords.size()> reset{};
    bool any = false;
    for (int event = 0; event < events_transfer::kResettableEvents; ++event) {
        if (m_drive->GetEntry(event)->GetLatched() && !m_edited->GetEntry(event)->GetLatched()) {
            // Event 37 goes to word 37 / 16 = 2, bit 37 % 16 = 5: reset[2] gains 0x20 and travels
            // as 0x1C0005.
            reset[static_cast<std::size_t>(event / 16)] |= static_cast<uint16_t>(1u << (event % 16));
            any = true;
        }
    }
    bool ok = true;
    if (any) {
        // The six words are set together, zeros included, so that bits left from an earlier reset
        // are not sent again. The cast turns 0x8000 into -32768.
        for (std::size_t j = 0; j < events_transfer::kResetWords.size(); ++j)
            paramTransfer->SetParameterValueInt(events_transfer::kResetWords[j], static_cast<int16_t>(reset[j]));
        ok = paramTransfer->WriteParameterToDrive(events_transfer::kResetBlock, verified);
    }
    // The drive's own history comes back with a later read.
    m_drive->CopyFrom(*m_edited);
    return ok;
}

bool EventsTransfer::ReadIntoModel(int select)
{
    selectEdited = select;
    for (std::size_t j = 0; j < events_transfer::kPresentWords.size(); ++j) {
        int value = 0;
        // A word that cannot be fetched leaves its sixteen events as they were.
        if (!paramTransfer->GetParameterValueInt(events_transfer::kPresentWords[j], value))
            continue;
        for (int b = 0; b < 16; ++b)
            m_drive->GetEntry(static_cast<int>(j) * 16 + b)->SetActive(((value >> b) & 1) != 0);
    }
    for (std::size_t j = 0; j < events_transfer::kHistoryWords.size(); ++j) {
        int value = 0;
        if (!paramTransfer->GetParameterValueInt(events_transfer::kHistoryWords[j], value))
            continue;
        for (int b = 0; b < 16; ++b)
            m_drive->GetEntry(static_cast<int>(j) * 16 + b)->SetLatched(((value >> b) & 1) != 0);
    }
    return !m_drive->Equals(*m_edited);
}

bool EventsTransfer::ReadFromDrive(bool verified)
{
    bool ok = paramTransfer->ReadParameterFromDrive(events_transfer::kPresentBlock, verified);
    if (paramTransfer->IsAvailable(events_transfer::kHighEvents))
        ok = paramTransfer->ReadParameterFromDrive(events_transfer::kHighEvents, verified) && ok;
    // The call stands before "&& ok" so that an earlier failure does not skip this read.
    ok = paramTransfer->ReadParameterFromDrive(events_transfer::kHistoryBlock, verified) && ok;
    return ok;
}

void EventsTransfer::RevertEdits()
{
    m_edited->CopyFrom(*m_drive);
}

}  // namespace qvx_drive
