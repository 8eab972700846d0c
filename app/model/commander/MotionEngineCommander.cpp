/*
 * Turns requests to load, run, step and stop motion programs into commands, each one an argument,
 * a command word and a write to the drive. Starting a loaded program follows a fixed order between
 * bracket commands 1 and 0: load, breakpoints, then run or single step; the first failure skips
 * the steps after it, but the closing bracket still goes. The engine's state comes back by
 * refreshing its class into the drive model, and IsRunning answers from that model. Index moves go
 * another way: they are stored as a dynamic step through the program image and started by a
 * command of their own.
 */
#include "app/model/commander/MotionEngineCommander.h"

#include "app/model/DriveModel.h"
#include "app/model/commander/IDriveClock.h"
#include "app/model/motion/Index.h"
#include "app/model/motion/MotionCache.h"
#include "app/model/motion/MotionCreation.h"
#include "app/model/motion/MoveStep.h"
#include "app/model/motion/ProgramImage.h"
#include "app/model/transfer/IMotionController.h"
#include "app/model/transfer/IParamTransfer.h"
#include "app/model/transfer/ProgramImageRegistry.h"
#include "app/model/transfer/TransferManager.h"

namespace qvx_drive {

namespace {

constexpr int kCommandArgument = 0x6E0007;
constexpr int kCommand = 0x6E0000;
constexpr int kCommandClass = 0x406E0000;
constexpr int kBoardClass = 8;
constexpr int kFirmwareClass = 9;
constexpr int kMotionEngineFeature = 12;
constexpr int kMaximumRecoveriesColumn = 5;
constexpr int kMotionEngineMode = 2;
constexpr int kSequenceArea = 1;
constexpr int kBreakpointSet = 4;
constexpr int kNoStart = 255;
constexpr int kMaximumOffset = 0x3FF;

}  // namespace

MotionEngineCommander::MotionEngineCommander(IDataRequester* adapter_, IDriveClock* clock_)
    : DriveCommander(adapter_, clock_)
{
}

// The argument is set before the command word, and the class write comes last. The chain stops at
// the first failure, so the write is skipped when either value could not be set.
bool MotionEngineCommander::SendCommand(int command, int argument)
{
    return parameters->SetParameterValueInt(kCommandArgument, argument) &&
           parameters->SetParameterValueInt(kCommand, command) &&
           parameters->WriteParameterToDrive(kCommandClass, true);
}

bool MotionEngineCommander::Execute()
{
    DriveCommander::Execute();
    // Connected: the model takes what the server holds now and a fresh read
    // is queued for the next time. Without a drive the read clears the
    // server's values first.
    if (IsConnected()) {
        transfers->ReadTransfer(kMotionEngineClass, 0);
        return transfers->ReadFromDrive(kMotionEngineClass, false);
    }
    transfers->ReadFromDrive(kMotionEngineClass, false);
    return transfers->ReadTransfer(kMotionEngineClass, 0);
}

bool MotionEngineCommander::IsSupported()
{
    // The answer comes from the model's control board section, so both transfers are ensured
    // before it is looked at.
    transfers->EnsureTransfer(kBoardClass);
    transfers->EnsureTransfer(kFirmwareClass);
    const ControlBoardSection& board = driveModel->GetControlBoard();
    return board.GetBoard().HasMotionEngineStorage() && !board.GetFirmware().LacksFeature(kMotionEngineFeature);
}

bool MotionEngineCommander::IsIndexDone()
{
    // A failed refresh answers "not done", so a poller goes on waiting instead of taking an old
    // latch for the end of the move.
    if (!Refresh(kEventsClass))
        return false;
    return DriveEvent(kEventMotionEngineExecuting).GetLatched();
}

bool MotionEngineCommander::CanMoveForward()
{
    // Makes no refresh of its own, unlike IsIndexDone.
    return DriveEvent(kEventAbsolutePositionValid).GetActive();
}

bool MotionEngineCommander::EnterMode(bool enter)
{
    return motionController && motionController->EnterMode(kMotionEngineMode, enter);
}

bool MotionEngineCommander::StoreStep(Step* step)
{
    ProgramImage* image = kv_drive::GetProgramImage(adapter);
    return image != nullptr && image->SendDynamicStep(step);
}

bool MotionEngineCommander::StoreIndexMove(const Index& move)
{
    if (!move.IsValid())
        return false;
    // The step takes ownership of its move, so it gets a copy and the caller's index stays as it
    // was.
    std::unique_ptr<Index> copy = CopyIndexMove(move);
    if (!copy)
        return false;
    MoveStep step;
    step.SetMove(std::move(copy));
    return StoreStep(&step);
}

bool MotionEngineCommander::Halt()
{
    return SendCommand(kCommandHalt, 0);
}

bool MotionEngineCommander::StopSequence()
{
    // The option is looked up in the model's event actions, so their transfer comes first. A
    // missing entry counts as no option and sends stop (3).
    transfers->EnsureTransfer(kEventActionsClass);
    const EventActionEntry* entry = driveModel->GetMonitoring().GetEventActions().GetEntry(kEventMotionEngineError);
    const bool halts = entry != nullptr && entry->GetOptionByte(kMaximumRecoveriesColumn);
    return SendCommand(halts ? kCommandHalt : kCommandStop, 0);
}

bool MotionEngineCommander::ReadState()
{
    return Refresh(kMotionEngineClass);
}

bool MotionEngineCommander::IsRunning()
{
    const MotionEngineSettings& settings = GetMotionEngineSettings();
    return settings.IsExecuting() || settings.IsPaused();
}

bool MotionEngineCommander::StartIndexMotion()
{
    const bool started = SendCommand(kCommandStartDynamic, 0);
    // Refreshed whether or not the command went through; the answer is still that of the command
    // alone.
    Refresh(kMotionEngineClass);
    return started;
}

bool MotionEngineCommander::LoadProgram(int area)
{
    if (!SendCommand(kCommandLoad, area))
        return false;
    // A drive that keeps reporting loading, or a refresh that keeps failing
    // with the model at "loading", would hold the caller for good: the poll
    // ends at the limit.
    const int64_t start = clock->NowMilliseconds();
    for (;;) {
        // The sleep comes before the first look, so even a quick load takes at least 100 ms here.
        SleepMilliseconds(kLoadPollMilliseconds);
        Refresh(kMotionEngineClass);
        // Losing the connection also ends the poll with true: true says only that the engine is no
        // longer seen loading.
        if (!IsConnected() || GetMotionEngineSettings().GetStatus() != kStatusLoading)
            return true;
        // Tested after the status, so a load that ends just at the limit still succeeds. At 100 ms
        // a round, 30000 ms allow at most about 300 polls.
        if (clock->NowMilliseconds() - start >= kLoadLimitMilliseconds)
            return false;
    }
}

bool MotionEngineCommander::SendBreakpoints(int area)
{
    // Breakpoints are taken from area 1 only, so area 0 has none to send and counts as done.
    if (area == 0)
        return true;
    SequenceArea* sequences = GetMotionCache(adapter)->GetArea(kSequenceArea);
    ProgramImage* image = kv_drive::GetProgramImage(adapter);
    bool ok = true;
    for (int slot = 0; slot < SequenceArea::kBreakpointSlots; ++slot) {
        int sequenceNumber = 0;
        Step* step = nullptr;
        bool hasBreakpoint = sequences != nullptr && sequences->GetBreakpoint(slot, &sequenceNumber, &step);
        if (hasBreakpoint) {
            const int offset = image != nullptr ? image->GetStepOffset(kSequenceArea, sequenceNumber, step) : 0;
            // The location word holds ten bits of offset; a step beyond them
            // cannot be named, and its slot is sent as clear.
            if (offset < 0 || offset > kMaximumOffset || sequenceNumber < 0 || sequenceNumber > 15) {
                hasBreakpoint = false;
                ok = false;
            } else {
                // The slot takes the lowest two bits, the sequence number bits 2 to 5 and the
                // offset bits 6 to 15: slot 2, sequence 3 and offset 5 give 2 | 12 | 320 = 334.
                const int location = slot | (sequenceNumber << 2) | (offset << 6);
                ok = SendCommand(kCommandBreakpointLocation, location) && ok;
            }
        }
        // Sent for each slot, so one without a breakpoint is cleared in the engine too: slot 2
        // goes as 6 when set and as 2 when clear. SendCommand stands left of ok, so the remaining
        // slots still go after a failure.
        ok = SendCommand(kCommandBreakpointEnable, hasBreakpoint ? (slot | kBreakpointSet) : slot) && ok;
    }
    return ok;
}

bool MotionEngineCommander::StartAt(int step)
{
    // The event must be reset before the engine starts; otherwise IsIndexDone could answer from
    // the latch of an earlier run.
    ResetEvents({kEventMotionEngineExecuting});
    return SendCommand(kCommandRun, step);
}

bool MotionEngineCommander::Run()
{
    return StartAt(0);
}

bool MotionEngineCommander::SingleStepAt(int step)
{
    ResetEvents({kEventMotionEngineExecuting});
    return SendCommand(kCommandSingleStep, step);
}

bool MotionEngineCommander::ExecuteProgram(int area, int step)
{
    bool started = false;
    if (SendCommand(kCommandBracket, 1)) {
        started = LoadProgram(area) && SendBreakpoints(area) && StartAt(step);
        SendCommand(kCommandBracket, 0);
    }
    Refresh(kMotionEngineClass);
    // Accepted commands are not enough: after the refresh, 255 in the high part of the engine word
    // means that no program started.
    return started && GetMotionEngineSettings().GetEngineWordHigh() != kNoStart;
}

bool MotionEngineCommander::ExecuteFirstProgram(int step)
{
    return ExecuteProgram(0, step);
}

bool MotionEngineCommander::ExecuteSecondProgram(int step)
{
    return ExecuteProgram(1, step);
}

bool MotionEngineCommander::SingleStepProgram(int step)
{
    if (!SendCommand(kCommandBracket, 1))
        return false;
    // The last refresh is the one in the load poll, before the step. Call ReadState before asking
    // IsRunning.
    const bool result = LoadProgram(kSequenceArea) && SendBreakpoints(kSequenceArea) && SingleStepAt(step);
    SendCommand(kCommandBracket, 0);
    return result;
}

bool MotionEngineCommander::RunSequence()
{
    if (!SendCommand(kCommandBracket, 1))
        return false;
    // Runs what the engine already holds: nothing is loaded and no breakpoints are sent.
    const bool result = Run();
    SendCommand(kCommandBracket, 0);
    // The model would otherwise still hold the pause the engine left, and a
    // poller's next look would take it for the new state.
    Refresh(kMotionEngineClass);
    return result;
}

bool MotionEngineCommander::SingleStep()
{
    if (!SendCommand(kCommandBracket, 1))
        return false;
    const bool result = SingleStepAt(0);
    SendCommand(kCommandBracket, 0);
    Refresh(kMotionEngineClass);
    return result;
}

bool MotionEngineCommander::RefreshBreakpoints()
{
    if (!SendCommand(kCommandBracket, 1))
        return false;
    // Sends the breakpoints alone, so a change to them needs no new load of the program.
    const bool result = SendBreakpoints(kSequenceArea);
    SendCommand(kCommandBracket, 0);
    return result;
}

}  // namespace qvx_drive
