// drivesim: the drive simulator as a program: a whole simulated drive (the
// same one the end-to-end tests build) on every transport a user can pick.
//
//   drivesim [--level N] [--firmware TEXT] [--motor-type N] [--name TEXT]
//            [--address N] [--drives N] [--echo] [--udp [ADDRESS:]PORT]
//            [--can FOLDER] [--link PATH] [--baud N] [--variant]
//            [--block INDEX=HEX]... [--fault KIND[:VALUE]]...
//            [--disconnect-after MS] [--gateway] [--moving-motor]
//            [--board basic|full] [--feedback encoder|resolver|biss|endat|halls]
//            [--analog-input N=VOLTS]... [--control PATH] [--help]
//
// The drive runs firmware of the newest feature level (--level, 1 to 54)
// with the firmware text --firmware names ("<name> <version>.<n> <n>"; the
// server takes the firmware's layouts from that text, so a lower level goes
// with the text of a firmware of that level). It answers every address
// unless --address sets the one it keeps; --drives N puts N drives on the
// one pty (an RS-485 line), at --address (default 1) and the addresses after
// it, each its own drive.
//
// Without --gateway it serves the serial frame on a new pseudo-terminal,
// prints "PTY <slave path>" and runs until SIGINT or SIGTERM, or until the
// line is hung up (it then prints "HANGUP" and ends). When the drive reboots
// after a firmware download it prints "BURNED <area> <bytes>" for each memory
// area its boot loader erased (the area's word in hex, the image's size), so
// that whoever started it sees what reached the drive. --udp also answers
// UDP datagrams on a loopback address (127.0.0.1 unless given; the program's
// Ethernet link reaches port 4168) and prints "UDP <address>:<port>";
// --can also puts the first drive as a CANopen node (node id its address,
// else 1) on virtual CAN bus 0 of FOLDER at 1 Mbit/s, the folder the server
// finds through QVX_VIRTUAL_CAN_DIR, and prints "CAN <folder> <node id>";
// the drive then runs the CANopen variant of its firmware ("QVX300 2304 1"
// unless --firmware names another, family level 13), whose CiA 402 power
// state machine enables on the one controlword the server sends there.
// The virtual USB adapter lives inside a test's process only: the program
// has none. With --gateway it reads request frames as hex lines on standard
// input and writes each answer frame as a hex line (an empty line when the
// drive stays silent), until the input ends.
//
// Fault kinds: no-reply, short-reply, late-reply, bad-header-crc,
// bad-data-crc, wrong-size, stale-sequence, status, disconnect (the drive
// hangs up its side of the pty instead of answering, as a pulled-out adapter
// does; the program then ends). --disconnect-after MS hangs up after that
// many milliseconds whatever the traffic. --link PATH also publishes the
// pty's slave under PATH (a symbolic link), removed again when the
// simulator stops. It replaces only a link of its own making: one that
// points to no file any more (its simulator has gone); any other file there
// is left alone and the simulator does not start.
//
// The drive's motor (4 pole pairs, 120-degree halls, a 4000-line encoder)
// turns in real time: under the drive's own current, velocity and position
// loops, commanded by the waveform generator, a jog or a homing search, and
// forced by the generator in the auto-commutation configuration, which its
// oscilloscope then records. --moving-motor is still taken and changes
// nothing.
//
// --board full gives the control board a PWM input with its direction input,
// a capture input, an auxiliary encoder with its index, an encoder output and
// digital inputs wired to limit and home switches along the motor's travel
// (basic, the default: none of them). --feedback puts an incremental encoder
// with halls (the default), a resolver, a BiSS or EnDat absolute encoder, or
// halls alone on the motor. --help prints the usage and ends with status 0.
//
// --analog-input N=VOLTS puts VOLTS on analog input N (0 to 3) from the
// start. --control PATH makes a named pipe there (a pipe of its own making
// is removed again when the simulator stops; any other file there is left
// alone and the simulator does not start) and reads lines from it while it
// runs: "analog-input N VOLTS" sets the input's voltage and prints
// "ANALOG N VOLTS"; another line prints one line naming it to standard
// error. A drive whose configuration takes its command from an analog input
// turns its motor after that voltage, as its analog input offset, scale and
// dead band say.
//
// The drive's file storage and motion-engine storage areas hold 8192 bytes
// each, as the end-to-end tests' drives do, so that a program of sequences
// and their names can be stored on it.
//
// Unknown options print the usage and end with status 2; a service that
// cannot start ends the program with status 1 and one line naming the cause.

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/can/CanLib.h"
#include "tools/drivesim/BootLoader.h"
#include "tools/drivesim/CanOpenNode.h"
#include "tools/drivesim/DriveSimulator.h"
#include "tools/drivesim/MovingMotor.h"
#include "tools/drivesim/SimulatedDrive.h"
#include "tools/drivesim/UdpDrivePort.h"

namespace {

bool ParseHex(std::string_view text, std::vector<std::uint8_t>* bytes)
{
    bytes->clear();
    int high = -1;
    for (const char c : text) {
        if (c == ' ' || c == '\t' || c == '\r')
            continue;
        int v = -1;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        if (v < 0)
            return false;
        if (high < 0) {
            high = v;
        } else {
            bytes->push_back(static_cast<std::uint8_t>(high * 16 + v));
            high = -1;
        }
    }
    return high < 0;
}

std::string ToHex(const std::vector<std::uint8_t>& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i)
            s += ' ';
        s += digits[bytes[i] >> 4];
        s += digits[bytes[i] & 15];
    }
    return s;
}

bool ParseInt(std::string_view text, std::int32_t* value)
{
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value, base);
    return ec == std::errc() && end == text.data() + text.size();
}

bool ParseFault(std::string_view text, drivesim::Fault* fault)
{
    using drivesim::FaultKind;
    const std::size_t colon = text.find(':');
    const std::string_view name = text.substr(0, colon);
    static const std::pair<std::string_view, FaultKind> kinds[] = {
        {"no-reply", FaultKind::NoReply},
        {"short-reply", FaultKind::ShortReply},
        {"late-reply", FaultKind::LateReply},
        {"bad-header-crc", FaultKind::BadHeaderCrc},
        {"bad-data-crc", FaultKind::BadDataCrc},
        {"wrong-size", FaultKind::WrongSize},
        {"stale-sequence", FaultKind::StaleSequence},
        {"status", FaultKind::Status},
        {"disconnect", FaultKind::Disconnect},
    };
    for (const auto& [n, kind] : kinds) {
        if (n == name) {
            fault->kind = kind;
            fault->value = 0;
            return colon == std::string_view::npos || ParseInt(text.substr(colon + 1), &fault->value);
        }
    }
    return false;
}

// The CANopen variant of the default firmware, and its family's level.
constexpr char kCanOpenFirmware[] = "QVX300 2304 1";
constexpr std::uint32_t kCanOpenFamilyLevel = 13;

constexpr char kUsage[] =
    "usage: drivesim [--level N] [--firmware TEXT] [--motor-type N] [--name TEXT] [--address N] "
    "[--drives N] [--echo] [--udp [ADDRESS:]PORT] [--can FOLDER] [--link PATH] [--baud N] "
    "[--variant] [--block INDEX=HEX]... [--fault KIND[:VALUE]]... [--disconnect-after MS] "
    "[--gateway] [--moving-motor] [--board basic|full] [--feedback encoder|resolver|biss|endat|halls] "
    "[--analog-input N=VOLTS]... [--control PATH] [--help]\n";

constexpr char kHelp[] =
    "  --board basic    the control board without optional hardware (the default)\n"
    "  --board full     a PWM input and its direction input, a capture input, an auxiliary encoder\n"
    "                   with its index, an encoder output, and inputs wired to limit and home switches\n"
    "  --feedback KIND  the motor's feedback: encoder (with halls, the default), resolver, biss,\n"
    "                   endat or halls\n"
    "  --analog-input N=VOLTS  the voltage on analog input N (0 to 3) from the start\n"
    "  --control PATH   a named pipe the simulator reads while it runs: a line\n"
    "                   \"analog-input N VOLTS\" sets that input's voltage\n"
    "  --variant        answer with the service variant of the frame check\n"
    "  --moving-motor   taken for older scripts: the motor always turns\n";

int Usage()
{
    std::cerr << kUsage;
    return 2;
}

std::optional<drivesim::MotorFeedback> FeedbackNamed(std::string_view name)
{
    if (name == "encoder")
        return drivesim::MotorFeedback::Encoder;
    if (name == "resolver")
        return drivesim::MotorFeedback::Resolver;
    if (name == "biss")
        return drivesim::MotorFeedback::Biss;
    if (name == "endat")
        return drivesim::MotorFeedback::EnDat;
    if (name == "halls")
        return drivesim::MotorFeedback::Halls;
    return std::nullopt;
}

int Fail(const std::string& cause)
{
    std::cerr << "drivesim: " << cause << "\n";
    return 1;
}

bool ParseRange(std::string_view text, std::int32_t low, std::int32_t high, std::int32_t* value)
{
    return ParseInt(text, value) && *value >= low && *value <= high;
}

// "[ADDRESS:]PORT": a loopback address (127.0.0.1 when none) and a port.
bool ParseUdp(std::string_view text, std::uint32_t* address, std::uint16_t* port)
{
    *address = 0x7F000001u;
    const std::size_t colon = text.rfind(':');
    if (colon != std::string_view::npos) {
        in_addr at{};
        if (::inet_pton(AF_INET, std::string(text.substr(0, colon)).c_str(), &at) != 1)
            return false;
        *address = ntohl(at.s_addr);
        text.remove_prefix(colon + 1);
    }
    std::int32_t value = 0;
    if (!ParseRange(text, 1, 65535, &value))
        return false;
    *port = static_cast<std::uint16_t>(value);
    return true;
}

// The version number of a firmware text "<name> <version>.<n> <n>", if it
// has one.
std::optional<std::uint16_t> VersionOf(const std::string& text)
{
    const std::size_t space = text.find(' ');
    if (space == std::string::npos)
        return std::nullopt;
    const std::size_t dot = text.find('.', space + 1);
    std::int32_t version = 0;
    if (dot == std::string::npos ||
        !ParseRange(std::string_view(text).substr(space + 1, dot - space - 1), 0, 0xFFFF, &version))
        return std::nullopt;
    return static_cast<std::uint16_t>(version);
}

// Publishes `slave` as the symbolic link `link`. A link already there is
// replaced only when it is this simulator's own (it points to `slave`) or
// its simulator has gone (it points to nothing): a link to another live pty
// belongs to another simulator, and any other file to someone else.
bool PublishLink(const std::string& link, const std::string& slave)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_status status = fs::symlink_status(link, error);
    if (fs::exists(status)) {
        if (!fs::is_symlink(status)) {
            std::cerr << "drivesim: " << link << " is not a link of the simulator's; it is left as it is\n";
            return false;
        }
        const fs::path target = fs::read_symlink(link, error);
        const bool own = !error && target == fs::path(slave);
        const bool dangling = !error && !fs::exists(fs::symlink_status(target, error));
        if (!own && !dangling) {
            std::cerr << "drivesim: " << link << " already leads to " << target.string()
                      << ", which another simulator (or someone else) still uses; it is left as it is\n";
            return false;
        }
        fs::remove(link, error);
    }
    error.clear();
    fs::create_symlink(slave, link, error);
    if (error) {
        std::cerr << "drivesim: cannot publish the pty as " << link << ": " << error.message() << "\n";
        return false;
    }
    return true;
}

constexpr std::uint32_t kStorageAreaBytes = 8192;

// "N=VOLTS" or "N VOLTS": an analog input and its voltage.
bool ParseAnalogInput(std::string_view text, char separator, std::size_t* input, double* volts)
{
    const std::size_t at = text.find(separator);
    std::int32_t n = 0;
    if (at == std::string_view::npos || !ParseRange(text.substr(0, at), 0, 3, &n))
        return false;
    std::string value(text.substr(at + 1));
    while (!value.empty() && (value.back() == ' ' || value.back() == '\r'))
        value.pop_back();
    char* end = nullptr;
    *volts = std::strtod(value.c_str(), &end);
    *input = static_cast<std::size_t>(n);
    return !value.empty() && end == value.c_str() + value.size() && std::isfinite(*volts);
}

// The named pipe --control reads: lines that change the running drive.
class ControlPipe {
public:
    ~ControlPipe()
    {
        if (fd_ >= 0)
            ::close(fd_);
        if (made_) {
            std::error_code error;
            std::filesystem::remove(path_, error);
        }
    }
    // Makes the pipe at `path` unless a pipe is there; false (with the
    // cause told) when another file is there or it cannot be opened.
    bool Open(const std::string& path)
    {
        path_ = path;
        struct stat status {};
        if (::lstat(path.c_str(), &status) == 0) {
            if (!S_ISFIFO(status.st_mode)) {
                std::cerr << "drivesim: " << path << " is not a named pipe; it is left as it is\n";
                return false;
            }
        } else if (::mkfifo(path.c_str(), 0600) != 0) {
            std::cerr << "drivesim: cannot make the control pipe " << path << ": " << std::strerror(errno) << "\n";
            return false;
        } else {
            made_ = true;
        }
        // Read and write: the pipe stays open between writers, so that a
        // read waits for the next line instead of seeing its end.
        fd_ = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0) {
            std::cerr << "drivesim: cannot open the control pipe " << path << ": " << std::strerror(errno) << "\n";
            return false;
        }
        return true;
    }
    // The whole lines written since the last call.
    std::vector<std::string> Lines()
    {
        std::vector<std::string> lines;
        char buffer[512];
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n <= 0)
                break;
            pending_.append(buffer, static_cast<std::size_t>(n));
        }
        std::size_t end = 0;
        while ((end = pending_.find('\n')) != std::string::npos) {
            lines.push_back(pending_.substr(0, end));
            pending_.erase(0, end + 1);
        }
        // A line longer than any command is dropped whole.
        if (pending_.size() > kLongestLine) {
            std::cerr << "drivesim: control: a line longer than " << kLongestLine << " characters is dropped\n";
            pending_.clear();
        }
        return lines;
    }

private:
    static constexpr std::size_t kLongestLine = 256;
    std::string path_;
    std::string pending_;
    int fd_ = -1;
    bool made_ = false;
};

// Carries out one control line on `drive`.
void Control(drivesim::DriveSimulator& drive, const std::string& line)
{
    constexpr std::string_view kAnalogInput = "analog-input ";
    std::size_t input = 0;
    double volts = 0.0;
    if (line.rfind(kAnalogInput, 0) == 0 &&
        ParseAnalogInput(std::string_view(line).substr(kAnalogInput.size()), ' ', &input, &volts)) {
        if (drivesim::MovingMotor::SetAnalogInput(drive, input, volts))
            std::cout << "ANALOG " << input << " " << volts << "\n" << std::flush;
        else
            std::cerr << "drivesim: control: the drive has no analog input " << input << "\n";
        return;
    }
    if (!line.empty())
        std::cerr << "drivesim: control: unknown command: " << line << "\n";
}

}  // namespace

int main(int argc, char** argv)
{
    drivesim::DriveSetup setup;
    drivesim::MovingMotor::Options motor;
    motor.realTime = true;
    setup.behaviours.motor = motor;
    setup.profile.fileStorageAreaSize = kStorageAreaBytes;
    setup.profile.motionEngineStorageAreaSize = kStorageAreaBytes;
    std::vector<std::pair<std::uint16_t, std::vector<std::uint8_t>>> blocks;
    std::vector<drivesim::Fault> faults;
    bool gateway = false;
    std::int32_t disconnectAfterMs = -1;
    std::int32_t drives = 1;
    std::string link;
    std::optional<std::pair<std::uint32_t, std::uint16_t>> udp;
    std::string canFolder;
    bool firmwareGiven = false;
    std::vector<std::pair<std::size_t, double>> analogInputs;
    std::string controlPath;

    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        std::int32_t number = 0;
        if (arg == "--echo") {
            setup.simulator.rs485Echo = true;
        } else if (arg == "--variant") {
            setup.simulator.serviceVariant = true;
        } else if (arg == "--moving-motor") {
            // The motor always turns.
        } else if (arg == "--help") {
            std::cout << kUsage << kHelp;
            return 0;
        } else if (arg == "--board" && hasValue) {
            const std::string_view board = argv[++i];
            if (board == "full")
                setup.board = drivesim::BoardOptions::Full();
            else if (board == "basic")
                setup.board = {};
            else
                return Usage();
        } else if (arg == "--feedback" && hasValue) {
            const std::optional<drivesim::MotorFeedback> feedback = FeedbackNamed(argv[++i]);
            if (!feedback)
                return Usage();
            setup.feedback = *feedback;
        } else if (arg == "--analog-input" && hasValue) {
            std::size_t input = 0;
            double volts = 0.0;
            if (!ParseAnalogInput(argv[++i], '=', &input, &volts))
                return Usage();
            analogInputs.emplace_back(input, volts);
        } else if (arg == "--control" && hasValue) {
            controlPath = argv[++i];
            if (controlPath.empty())
                return Usage();
        } else if (arg == "--gateway") {
            gateway = true;
        } else if (arg == "--baud" && hasValue) {
            if (!ParseInt(argv[++i], &setup.simulator.paceBaud) || setup.simulator.paceBaud < 0)
                return Usage();
        } else if (arg == "--level" && hasValue) {
            if (!ParseRange(argv[++i], 1, 54, &number))
                return Usage();
            setup.profile.featureLevel = static_cast<std::uint32_t>(number);
        } else if (arg == "--firmware" && hasValue) {
            setup.profile.firmwareText = argv[++i];
            firmwareGiven = true;
            if (setup.profile.firmwareText.empty() || setup.profile.firmwareText.size() > 31)
                return Usage();
        } else if (arg == "--motor-type" && hasValue) {
            if (!ParseRange(argv[++i], 0, 0xFFFF, &number))
                return Usage();
            setup.motorType = static_cast<std::uint16_t>(number);
        } else if (arg == "--name" && hasValue) {
            setup.name = argv[++i];
            if (setup.name->size() > 31)
                return Usage();
        } else if (arg == "--address" && hasValue) {
            if (!ParseRange(argv[++i], 0, 255, &number))
                return Usage();
            setup.address = static_cast<std::uint8_t>(number);
        } else if (arg == "--drives" && hasValue) {
            if (!ParseRange(argv[++i], 1, 32, &drives))
                return Usage();
        } else if (arg == "--udp" && hasValue) {
            std::uint32_t address = 0;
            std::uint16_t port = 0;
            if (!ParseUdp(argv[++i], &address, &port))
                return Usage();
            udp.emplace(address, port);
        } else if (arg == "--can" && hasValue) {
            canFolder = argv[++i];
            if (canFolder.empty())
                return Usage();
        } else if (arg == "--disconnect-after" && hasValue) {
            if (!ParseInt(argv[++i], &disconnectAfterMs) || disconnectAfterMs < 0)
                return Usage();
        } else if (arg == "--block" && hasValue) {
            const std::string_view block = argv[++i];
            const std::size_t eq = block.find('=');
            std::int32_t index = 0;
            std::vector<std::uint8_t> bytes;
            if (eq == std::string_view::npos || !ParseInt(block.substr(0, eq), &index) || index < 0 || index > 0xFFFF ||
                !ParseHex(block.substr(eq + 1), &bytes))
                return Usage();
            blocks.emplace_back(static_cast<std::uint16_t>(index), std::move(bytes));
        } else if (arg == "--link" && hasValue) {
            link = argv[++i];
            if (link.empty())
                return Usage();
        } else if (arg == "--fault" && hasValue) {
            drivesim::Fault fault{};
            if (!ParseFault(argv[++i], &fault))
                return Usage();
            faults.push_back(fault);
        } else {
            return Usage();
        }
    }
    if (!canFolder.empty()) {
        // A drive on a CANopen bus runs the CANopen variant of its firmware,
        // whose family has the CANopen objects.
        setup.profile.familyLevel = kCanOpenFamilyLevel;
        setup.profile.variantWord = 1;
        // A family without the statusword object: its CiA 402 machine
        // enables on the one controlword the server sends.
        setup.profile.cia402EnablesAtOnce = true;
        if (!firmwareGiven)
            setup.profile.firmwareText = kCanOpenFirmware;
    }
    if (firmwareGiven) {
        if (const std::optional<std::uint16_t> version = VersionOf(setup.profile.firmwareText)) {
            setup.profile.releaseNumber = *version;
            setup.profile.versionWord = *version;
        }
    }
    if (drives > 1 && !setup.address)
        setup.address = 1;
    if (setup.address && *setup.address + drives - 1 > 255)
        return Usage();

    // The drives of the line: the first serves the transports, the others
    // answer the frames of their own addresses on its byte stream.
    std::vector<std::unique_ptr<drivesim::SimulatedDrive>> line;
    for (std::int32_t n = 0; n < drives; ++n) {
        drivesim::DriveSetup own = setup;
        if (setup.address)
            own.address = static_cast<std::uint8_t>(*setup.address + n);
        if (drives > 1)
            own.name = *setup.name + " " + std::to_string(n + 1);
        line.push_back(std::make_unique<drivesim::SimulatedDrive>(own));
    }
    drivesim::DriveSimulator& simulator = line.front()->Sim();
    for (std::size_t n = 1; n < line.size(); ++n)
        simulator.AddDriveOnLine(&line[n]->Sim());
    for (auto& [index, bytes] : blocks)
        simulator.SetBlockImage(index, std::move(bytes));
    for (const drivesim::Fault& fault : faults)
        simulator.QueueFault(fault);
    for (const auto& [input, volts] : analogInputs)
        if (!drivesim::MovingMotor::SetAnalogInput(simulator, input, volts))
            return Fail("the drive has no analog input " + std::to_string(input));

    if (gateway) {
        std::string text;
        while (std::getline(std::cin, text)) {
            std::vector<std::uint8_t> frame;
            if (!ParseHex(text, &frame)) {
                std::cout << "\n" << std::flush;
                continue;
            }
            const auto answer = simulator.AnswerFrame(frame);
            std::cout << (answer ? ToHex(*answer) : std::string()) << "\n" << std::flush;
        }
        return 0;
    }

    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    std::unique_ptr<drivesim::UdpDrivePort> udpPort;
    if (udp) {
        try {
            udpPort = std::make_unique<drivesim::UdpDrivePort>(simulator, udp->first, udp->second);
        } catch (const std::exception& e) {
            return Fail(e.what());
        }
    }
    if (!canFolder.empty()) {
        std::error_code error;
        // A bus folder the simulator makes is private to the user: the bus
        // refuses one that others may open.
        if (std::filesystem::create_directories(canFolder, error))
            std::filesystem::permissions(canFolder, std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::replace, error);
        if (error || !std::filesystem::is_directory(canFolder))
            return Fail("cannot make the CAN folder " + canFolder + ": " +
                        (error ? error.message() : std::string("not a folder")));
        qvx::can::SetVirtualCanFolder(canFolder);
        const std::uint8_t node = setup.address && *setup.address >= 1 && *setup.address <= 127 ? *setup.address : 1;
        if (line.front()->StartCan(0, canBITRATE_1M, node) == nullptr)
            return Fail("cannot join virtual CAN bus 0 in " + canFolder);
    }

    ControlPipe control;
    if (!controlPath.empty() && !control.Open(controlPath))
        return 1;

    std::string slave;
    try {
        slave = simulator.StartPty();
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
    if (!link.empty() && !PublishLink(link, slave)) {
        simulator.Stop();
        return 1;
    }
    std::cout << "PTY " << slave << "\n";
    if (udpPort) {
        in_addr at{};
        at.s_addr = htonl(udpPort->Address());
        std::cout << "UDP " << ::inet_ntoa(at) << ":" << udpPort->Port() << "\n";
    }
    if (drivesim::CanOpenNode* node = line.front()->Node())
        std::cout << "CAN " << canFolder << " " << static_cast<int>(node->NodeId()) << "\n";
    std::cout << std::flush;

    // Until a signal, or until the line has been hung up.
    const auto start = std::chrono::steady_clock::now();
    drivesim::BootLoader* boot = line.front()->Boot();
    int reboots = boot ? boot->Reboots() : 0;
    for (;;) {
        const timespec tick{0, 50'000'000};
        if (sigtimedwait(&signals, nullptr, &tick) >= 0)
            break;
        if (!controlPath.empty())
            for (const std::string& line : control.Lines())
                Control(simulator, line);
        if (boot && boot->Reboots() != reboots) {
            reboots = boot->Reboots();
            std::vector<std::uint16_t> areas = boot->ErasedAreas();
            std::sort(areas.begin(), areas.end());
            areas.erase(std::unique(areas.begin(), areas.end()), areas.end());
            for (const std::uint16_t area : areas) {
                char word[8];
                std::snprintf(word, sizeof word, "%04X", area);
                std::cout << "BURNED " << word << " " << boot->Area(area).size() << "\n";
            }
            std::cout << std::flush;
        }
        if (disconnectAfterMs >= 0 &&
            std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(disconnectAfterMs))
            simulator.HangUp();
        if (simulator.IsHungUp()) {
            std::cout << "HANGUP\n" << std::flush;
            break;
        }
    }
    if (udpPort)
        udpPort->Stop();
    simulator.Stop();
    if (!link.empty()) {
        // Only while it is still ours.
        std::error_code error;
        if (std::filesystem::is_symlink(link, error) && std::filesystem::read_symlink(link, error) == slave)
            std::filesystem::remove(link, error);
    }
    return 0;
}
