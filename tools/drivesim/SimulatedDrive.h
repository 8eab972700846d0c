#pragma once
// The whole simulated drive, built one way for the drivesim program and for
// the tests that talk to a drive: the simulator with a firmware profile
// applied (identity blocks, the block catalog of its feature level), the
// drive's name, motor type and serial link block, the address it answers
// at, and every behaviour the drive has: its non-volatile memory (store and
// restore), its storage areas and serial encoder, its own procedures
// (bridge, quick stop, homing, phase detection, jogging, motion engine),
// its boot loader, oscilloscope, fault log and PVT generator. A CANopen node
// (with its CiA 402 power state machine) joins on request.
//
// A test that wants less says so: DriveSetup::Bare() attaches none of the
// behaviours, and each behaviour can be left out on its own.
//
// The members live as long as the drive; the pty, UDP and CAN services the
// owner starts end before the behaviours go.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/drivesim/DriveProfile.h"
#include "tools/drivesim/DriveSimulator.h"
#include "tools/drivesim/MovingMotor.h"
#include "tools/drivesim/SimTypes.h"

namespace drivesim {

class BootLoader;
class CanOpenNode;
class Cia402Drive;
class DriveProcedures;
class DriveStorage;
class EventCounters;
class FaultLog;
class NonVolatileMemory;
class PvtGenerator;
class ScopeTraceRecorder;

// The behaviours a simulated drive gets.
struct DriveBehaviours {
    bool nonVolatileMemory = true;
    bool storage = true;
    bool procedures = true;
    bool bootLoader = true;
    bool scope = true;
    bool faultLog = true;
    bool pvt = true;
    // A motor the drive turns (MovingMotor.h), recorded by its oscilloscope;
    // none: no motor. Its switching frequency is the profile's output
    // switching frequency.
    std::optional<MovingMotor::Options> motor;

    static DriveBehaviours None() { return {false, false, false, false, false, false, false, std::nullopt}; }
};

// The feedback device on the motor: an incremental encoder with halls (the
// factory's), a resolver, a BiSS or an EnDat absolute encoder, or halls
// alone. The firmware's option word (the fourth number of its numeric
// version) and the motor set's feedback device say which.
enum class MotorFeedback { Encoder, Resolver, Biss, EnDat, Halls };

// The control board's optional hardware, in its functionality table, on
// digital inputs of their own: a PWM input with its direction input, the
// first capture input, an auxiliary encoder with its index, an encoder
// output, and limit and home switches along the motor's travel (the drive's
// limit and home switch masks name their inputs; the motor sets them as it
// passes). A board with any of them has twelve digital inputs.
struct BoardOptions {
    bool pwmInput = false;
    bool captureInput = false;
    bool auxiliaryEncoder = false;
    bool encoderOutput = false;
    bool switches = false;

    static BoardOptions Full() { return {true, true, true, true, true}; }
    bool Any() const { return pwmInput || captureInput || auxiliaryEncoder || encoderOutput || switches; }

    // The digital inputs each is wired to (bits of the input states).
    static constexpr std::uint16_t kPositiveLimitInput = 0x0001;
    static constexpr std::uint16_t kNegativeLimitInput = 0x0002;
    static constexpr std::uint16_t kHomeInput = 0x0004;
    static constexpr std::uint16_t kPwmInput = 0x0008;
    static constexpr std::uint16_t kPwmDirectionInput = 0x0010;
    static constexpr std::uint16_t kCaptureInput = 0x0020;
    static constexpr std::uint16_t kAuxiliaryEncoderInputs = 0x00C0;
    static constexpr std::uint16_t kAuxiliaryIndexInput = 0x0100;
    // The digital outputs the encoder output takes.
    static constexpr std::uint16_t kEncoderOutputs = 0x000C;
};

struct DriveSetup {
    // The operational mode of a drive that runs its application (0 to 3:
    // in its boot loader).
    static constexpr std::uint16_t kApplicationMode = 5;
    // Baud-rate codes of the serial link block: 9600, 19200, 38400, 57600,
    // 115200 in that order.
    static constexpr std::uint16_t kBaudCode115200 = 4;

    DriveSetup();

    // The firmware: its feature level, texts and boards. The default is the
    // newest level, running its application.
    DriveProfile profile;
    // Images laid out beneath the profile (a test's own images of blocks
    // the catalog leaves alone); the profile and the values below are
    // written over them.
    std::map<std::uint16_t, std::vector<std::uint8_t>> baseImages;
    // The drive's name (its stored user parameters' first text); none
    // leaves that block as laid out beneath.
    std::optional<std::string> name = std::string("Simulated Drive");
    // The name of the firmware release the drive was burned with, which it
    // keeps beside its name from level 14 on (the text a firmware burn
    // leaves there, shown as the drive's firmware); written with the name.
    std::string firmwareName = "pvr-7.3.1.0.kff";
    // The motor type code in the current loop block; none leaves the
    // catalog's power-up value.
    std::optional<std::uint16_t> motorType;
    // Whether the current loop block holds the power board's current
    // limits (peak, continuous and their times) and the stored motor data
    // a motor rated for them, so that the drive can turn its motor at once;
    // false leaves the catalog's power-up values, 0.
    bool currentLimits = true;
    // Whether the drive holds the factory motor (FactoryMotor.h): its
    // stored data, the encoder and halls as its feedback, a bus inside the
    // board's range and loop gains that suit it; false leaves the catalog's
    // power-up values.
    bool factoryMotor = true;
    MotorFeedback feedback = MotorFeedback::Encoder;
    BoardOptions board;
    // The serial address the drive keeps: none answers every address (and
    // its link block says 63).
    std::optional<std::uint8_t> address;
    // Whether the serial link block says how the drive is reached (false
    // leaves it as laid out beneath), and its baud-rate codes (RS-232 and
    // RS-485).
    bool linkBlock = true;
    std::uint16_t rs232BaudCode = kBaudCode115200;
    std::uint16_t rs485BaudCode = kBaudCode115200;
    DriveBehaviours behaviours;
    SimulatorOptions simulator;
    // PVT steps per second of the generator's clock.
    double pvtStepsPerSecond = 1000.0;

    // The simulator with the profile, and no behaviour at all.
    static DriveSetup Bare();
    // The profile's images alone (over `baseImages`): no name, link values
    // or behaviours of the builder's own, for a test that looks at the
    // images a firmware lays out and attaches what it needs itself.
    static DriveSetup ProfileOnly(DriveProfile profile,
                                  std::map<std::uint16_t, std::vector<std::uint8_t>> baseImages = {});
};

class SimulatedDrive {
public:
    explicit SimulatedDrive(DriveSetup setup = {});
    SimulatedDrive(const SimulatedDrive&) = delete;
    SimulatedDrive& operator=(const SimulatedDrive&) = delete;
    // Ends the CAN node and the pty service, then detaches the behaviours.
    ~SimulatedDrive();

    DriveSimulator& Sim() { return sim_; }
    const DriveSetup& Setup() const { return setup_; }
    const DriveProfile& Profile() const { return setup_.profile; }

    // The behaviours; null when the setup left one out.
    NonVolatileMemory* Memory() { return memory_.get(); }
    DriveStorage* Storage() { return storage_.get(); }
    DriveProcedures* Procedures() { return procedures_.get(); }
    BootLoader* Boot() { return boot_.get(); }
    ScopeTraceRecorder* Scope() { return scope_.get(); }
    FaultLog* Faults() { return faultLog_.get(); }
    PvtGenerator* Pvt() { return pvt_.get(); }
    MovingMotor* Motor() { return motor_.get(); }

    // A CANopen node of this drive (node id `nodeId`) on virtual or
    // SocketCAN channel `channel` at `bitRate`, served by the fault log and
    // the PVT generator as well, its CiA 402 objects moving this drive
    // (Cia402Drive.h); null when the bus cannot be joined. One node per
    // drive.
    CanOpenNode* StartCan(std::int32_t channel, std::int32_t bitRate, std::uint8_t nodeId);
    // The same node made but not yet on a bus, for a test that gives it
    // objects before it starts (CanOpenNode::Start); null when the drive
    // has one already.
    CanOpenNode* MakeCan(std::uint8_t nodeId);
    CanOpenNode* Node() { return node_.get(); }

    // The images of the blocks the setup writes over the profile's (serial
    // index, image), for a test that lays out a drive of its own.
    // The stored user parameters: the name, the firmware name (none below
    // level 14, where that text is the user's), the other texts and words 0.
    static std::vector<std::uint8_t> UserParametersImage(const std::string& name, const std::string& firmwareName = {});

private:
    // Hands the node to the behaviours that serve one.
    void Serve(CanOpenNode& node);

    DriveSetup setup_;
    DriveSimulator sim_;
    std::unique_ptr<DriveStorage> storage_;
    std::unique_ptr<DriveProcedures> procedures_;
    std::unique_ptr<ScopeTraceRecorder> scope_;
    std::unique_ptr<FaultLog> faultLog_;
    // Last of the behaviours that look at every access: it counts the
    // events the others show.
    std::unique_ptr<EventCounters> counters_;
    std::unique_ptr<PvtGenerator> pvt_;
    std::unique_ptr<BootLoader> boot_;
    std::unique_ptr<NonVolatileMemory> memory_;
    std::unique_ptr<MovingMotor> motor_;
    std::unique_ptr<CanOpenNode> node_;
    // The drive behind the node's CiA 402 objects.
    std::unique_ptr<Cia402Drive> cia402_;
};

}  // namespace drivesim
