#pragma once
// A small model of the drive's own procedures, on the simulator's access
// hook: the bridge, quick stop, phase detection, homing, jogging and the
// motion engine as the drive runs them, shown in its event words, its
// active mode status and its motion-engine status. Each procedure advances
// by the reads of one block, never by time, so that tests run it on a
// virtual clock: phase detection and homing by reads of the status history
// (serial index 0x03), the motion engine by reads of its status (0x29).
//
// Events: present status 0x02 and history 0x03 hold event 16j + b at bit b
// of word {3, 4, 5, 2, 1, 0}[j] (events 0 to 95); events 96 to 111 are the
// seventh present word; events 112 to 127 the engine status bits. An event
// the model raises is latched in the history as it rises; the reset words
// clear the history (the catalog's reset rule).
//
// - Event 80 ("Bridge Active") follows bit 0 of Drive_Control (the bridge
//   disable: the bridge is active while it is clear, from the first write
//   of Drive_Control on); event 1 ("Software Disable") is its opposite,
//   raised from the start while the factory control word disables the
//   bridge; events 82 and 38 follow the quick stop (bit 6). Commanded
//   dynamic braking (bit 1) disables the bridge as well: event 81 ("Dynamic
//   Brake Active") and event 1 are present, event 80 is not.
//   The CiA 402 power state machine of the drive's CANopen node drives the
//   same bridge through Drive_Control (Cia402Drive.h): the command that
//   came last holds.
// - Phase detection: a rising bit 2 of Drive_Control starts a run; the bit
//   reads back as 1 while the run lasts; after the chosen number of history
//   reads the run ends with bit 2 cleared and event 15 latched, or events
//   53 and 54 when the test asks for a failure.
//   While the run lasts the present status shows event 11 (bit 11 of its
//   fourth word).
// - Homing: a rising homing request (bit 5 of Drive_Control) while the
//   motion engine is off puts the drive into homing (command source 16,
//   mode status 1) and sets event 28; after the chosen number of history
//   reads event 30 latches, 28 clears and the drive leaves homing. From
//   then on the drive knows where it is: event 96 ("Absolute Position
//   Valid") is present. The motion engine homes the same way when the
//   dynamic move it runs is a Home step (record code 0x10): when that run
//   ends, event 30 latches and event 96 is present. A falling homing
//   request ends a homing before its end (no event 30). With a motor
//   (SetMotorHoming) the drive homes as the motor's homing method runs:
//   the history reads count only once its search is over, and each homing
//   the motor completes (a Home step of a sequence as well) latches event
//   30 and makes event 96 present.
// - Jogging: while a jog direction (Drive_Control_1 bit 3 plus, bit 4
//   minus; bits 5 and 6 the selection) is requested the drive runs its jog
//   module (command source 18, mode status 2); each change of the jog bits
//   is recorded.
// - Active mode status (0xD3: second word the command source, third the
//   mode status), after each write of Drive_Control or of the mode
//   selection request (0xD1) and when homing ends: mode status 3 while
//   Drive_Control bit 4 (the motion engine) is set, homing and jogging as
//   above, otherwise 0 with the requested command source. A test may set
//   the status block in between.
// - Motion engine (the code-and-argument command block 0xC9 of level 49
//   on): off ("Disabled", 0) until Drive_Control bit 4 turns it on, then
//   ready (1); clearing the bit turns it off and ends what it ran. Every
//   command is recorded; load (6) holds state 3 for the chosen
//   number of status reads, then 1 (or 4 when the test asks; a negative
//   count loads for good); run (1) and single step (7) show 2 and 12, set
//   the program word (the high byte of 0x6F0000) to 1 and show the scripted
//   program position, set event 12 and, after the chosen number of status
//   reads, end in state 1 with event 12 latched; the dynamic move (4) runs
//   the same way, but as no program: the program word and the position stay
//   as they were; halt (2) and stop (3) show 7, then 1, and end the program
//   (the high byte clears). A start the test makes fail puts 255 in the high byte.
//   From level 54 on (the firmware that offers the motion-engine fault's
//   recovery count, 0x2B0033) the drive reports its state in its own eight
//   codes: 0 disabled, 1 ready, 2 executing, 3 loading, 4 faulted (a bad
//   program too), 5 aborted, 6 single step, 7 break point; it has no
//   halting code and shows a halt as executing until it is over. The
//   states above are then shown in those codes.
//   A run or dynamic move that moves the motor (SetMotionUnderWay) counts
//   its status reads only once the motion is over, and a halt or stop ends
//   only once the motion is at rest. Where the engine says which step it
//   runs (SetExecutingStep), the program position shows that step instead
//   of the scripted one.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace drivesim {

class DriveSimulator;

class DriveProcedures {
public:
    struct JogRequest {
        int direction = 0;  // 0 stop, 1 plus, 2 minus
        int selection = 0;
        bool operator==(const JogRequest&) const = default;
    };

    // The level from which the drive reports its engine state in its own
    // eight codes.
    static constexpr std::uint32_t kEngineCodesLevel = 54;

    // Hooks into `drive`, a drive of firmware level `featureLevel`, until
    // destroyed; `drive` must outlive this.
    explicit DriveProcedures(DriveSimulator& drive, std::uint32_t featureLevel = kEngineCodesLevel);
    ~DriveProcedures();
    DriveProcedures(const DriveProcedures&) = delete;
    DriveProcedures& operator=(const DriveProcedures&) = delete;

    void SetPhaseDetectReads(int reads);
    void SetPhaseDetectFails(bool fails);
    void SetHomingReads(int reads);
    // Negative: the engine keeps loading.
    void SetLoadReads(int reads);
    void SetLoadFails(bool fails);
    void SetRunReads(int reads);
    void SetStartFails(bool fails);
    // The program position the drive reports while a program runs or is
    // paused: the sequence number (low byte of 0x6F0000) and the step's
    // index in its sequence (second byte of 0x6F0001, whose low byte is then
    // 1, so that step 0 reads as active too). A negative sequence: none.
    void SetProgramPosition(int sequence, int step);
    // A run that reaches this step of the position pauses with "Break
    // Point" (13) until the next run, single step, halt or stop; -1: none.
    void SetBreakAtStep(int step);
    // Holds a present event (e.g. 96) set or clear from the next access on.
    void SetEvent(int event, bool present);
    // Sets or clears an event's bit in the present status image (or, with
    // `history`, in its history) among the drive's images, where the image
    // holds that event; for whoever else drives the status words.
    static void PutStatusEvent(std::map<std::uint16_t, std::vector<std::uint8_t>>& images, int event, bool history,
                               bool on);
    // The status bits a commanded stop or a sensor fault shows, set or clear
    // from the next access on (beside whatever the model itself shows):
    // commanded dynamic braking (bit 12 of the present status's fourth word,
    // 0x0D0003), commanded quick stop (bit 6 of its sixth word, 0x0D0005) and
    // a feedback sensor error (bit 6 of its third word, 0x0D0002).
    void SetCommandedDynamicBraking(bool active);
    void SetCommandedQuickStop(bool active);
    void SetFeedbackSensorError(bool present);
    // Whether the motion a run started is still under way (asked with the
    // drive's lock held; it must not call the drive). None: no motion.
    void SetMotionUnderWay(std::function<bool()> underWay);

    // The motor's homing as the motor runs it (asked with the drive's lock
    // held; it must not call the drive): whether its search is under way,
    // and how many homings it has completed. None: no motor.
    struct MotorHoming {
        bool underWay = false;
        std::uint64_t completed = 0;
    };
    void SetMotorHoming(std::function<MotorHoming()> homing);
    // The sequence and step the engine runs (asked as above); none: the
    // engine runs no program step.
    void SetExecutingStep(std::function<std::optional<std::pair<int, int>>()> executing);
    // Whether `event` is present in the present status image among the
    // drive's images.
    static bool StatusEvent(const std::map<std::uint16_t, std::vector<std::uint8_t>>& images, int event);

    // The engine commands received, oldest first: (command, argument).
    std::vector<std::pair<int, int>> EngineCommands() const;
    std::vector<JogRequest> JogRequests() const;
    int PhaseDetectRuns() const;
    bool PhaseDetectRunning() const;
    bool Homing() const;

private:
    using Images = std::map<std::uint16_t, std::vector<std::uint8_t>>;

    void OnAccess(std::uint16_t index, bool write, Images& images);
    void TakeDriveControl(Images& images);
    void TakeEngineCommand(Images& images);
    void AdvanceHistoryReads(Images& images);
    void AdvanceEngineRead(Images& images);
    void Raise(int event, Images& images);
    // Caller holds lock_.
    void Raise(int event, bool on);
    void Show(Images& images);
    void ShowMode(Images& images);
    // A homing has ended: event 30 latches and the position is valid.
    void Homed(Images& images);
    std::uint16_t EngineCode() const;

    DriveSimulator& drive_;
    const bool engineCodes_;
    mutable std::mutex lock_;
    // Settings.
    int phaseReads_ = 3;
    bool phaseFails_ = false;
    int homingReads_ = 3;
    int loadReads_ = 2;
    bool loadFails_ = false;
    int runReads_ = 2;
    bool startFails_ = false;
    // State.
    std::uint16_t control_ = 0;
    std::uint16_t control1_ = 0;
    std::set<int> present_;
    bool controlSeen_ = false;  // the factory control word shown
    std::map<int, bool> held_;
    std::set<int> raised_;   // shown beside the model's own
    std::set<int> lowered_;  // no longer raised: cleared at the next access
    int phaseLeft_ = -1;     // -1: no run
    int phaseRuns_ = 0;
    int homingLeft_ = -1;
    bool engineHoming_ = false;  // the dynamic move the engine runs is a Home step
    enum class Engine { Idle, Loading, Running, Paused, Stopping };
    Engine engine_ = Engine::Idle;
    int engineLeft_ = 0;
    std::uint16_t engineState_ = 1;  // idle
    std::uint16_t programWord_ = 0;
    std::uint32_t stepWord_ = 0;
    bool program_ = false;  // a program (not the dynamic move) runs or is paused
    int positionSequence_ = -1;
    int positionStep_ = 0;
    int breakStep_ = -1;
    std::vector<std::pair<int, int>> commands_;
    std::vector<JogRequest> jogs_;
    std::function<bool()> motionUnderWay_;
    std::function<MotorHoming()> motorHoming_;
    std::uint64_t homingsSeen_ = 0;
    std::function<std::optional<std::pair<int, int>>()> executing_;
};

}  // namespace drivesim
