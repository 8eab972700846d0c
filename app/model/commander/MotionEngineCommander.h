#pragma once

#include "app/model/commander/DriveCommander.h"

namespace qvx_drive {

class Index;
class Step;

// Commands the drive's motion engine: programs, sequences, single steps,
// breakpoints and index moves, through the engine's command class 0x6E.
class MotionEngineCommander : public DriveCommander {
public:
    // The engine's commands (class 0x6E).
    static constexpr int kCommandRun = 1;
    static constexpr int kCommandHalt = 2;
    static constexpr int kCommandStop = 3;
    static constexpr int kCommandStartDynamic = 4;
    static constexpr int kCommandBracket = 5;
    static constexpr int kCommandLoad = 6;
    static constexpr int kCommandSingleStep = 7;
    static constexpr int kCommandBreakpointLocation = 8;
    static constexpr int kCommandBreakpointEnable = 9;
    // The engine's status while it loads a program.
    static constexpr int kStatusLoading = 3;
    // How often and how long LoadProgram polls a loading engine.
    static constexpr int kLoadPollMilliseconds = 100;
    static constexpr int kLoadLimitMilliseconds = 30000;

    explicit MotionEngineCommander(IDataRequester* adapter, IDriveClock* clock = nullptr);

    // The base's refresh, then the engine's state: the server's values into
    // the model and a fresh read queued.
    bool Execute() override;
    // The control board has the engine's storage and the firmware the engine.
    bool IsSupported();
    // Event 12 latched after a fresh read of the events.
    bool IsIndexDone();
    // Event 96 is present.
    bool CanMoveForward();
    bool EnterMode(bool enter);
    // Stores the step as the engine's dynamic step.
    bool StoreStep(Step* step);
    bool StoreIndexMove(const Index& move);
    bool Halt();
    // Halt (2) when event 60 has its maximum-recoveries parameter, else
    // stop (3).
    bool StopSequence();
    // The engine's state read from the drive now (a verified read) into the
    // model; false when the read failed.
    bool ReadState();
    // After ReadState: the engine runs a program or a move (executing) or
    // holds one paused (single step, break point).
    bool IsRunning();
    bool StartIndexMotion();
    // Loads the program of the area and polls while the engine loads; false
    // when the load command fails or the engine still loads after
    // kLoadLimitMilliseconds.
    bool LoadProgram(int area);
    bool SendBreakpoints(int area);
    bool StartAt(int step);
    bool Run();
    bool SingleStepAt(int step);
    bool ExecuteProgram(int area, int step);
    bool ExecuteFirstProgram(int step);
    bool ExecuteSecondProgram(int step);
    bool SingleStepProgram(int step);
    bool RunSequence();
    bool SingleStep();
    bool RefreshBreakpoints();

    // One command with its argument; false at the first failed call.
    bool SendCommand(int command, int argument);
};

}  // namespace qvx_drive
