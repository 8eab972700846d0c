// drivesim: the drive simulator as a program.
//
//   drivesim [--echo] [--baud N] [--variant] [--block INDEX=HEX]... [--fault KIND[:VALUE]]...
//            [--disconnect-after MS] [--gateway] [--link PATH]
//
// Without --gateway it serves the serial frame on a new pseudo-terminal,
// prints "PTY <slave path>" and runs until SIGINT or SIGTERM, or until
// the line is hung up (it then prints "HANGUP" and ends). With
// --gateway it reads request frames as hex lines on standard input and
// writes each answer frame as a hex line (an empty line when the drive
// stays silent), until the input ends.
//
// Fault kinds: no-reply, short-reply, late-reply, bad-header-crc,
// bad-data-crc, wrong-size, stale-sequence, status, disconnect (the drive
// hangs up its side of the pty instead of answering, as a pulled-out adapter
// does; the program then ends). --disconnect-after MS hangs up after that
// many milliseconds whatever the traffic. --link PATH also publishes the
// pty's slave under PATH (a symbolic link, replacing an older link there),
// removed again when the simulator stops.

#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/drivesim/DriveSimulator.h"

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

int Usage()
{
    std::cerr << "usage: drivesim [--echo] [--baud N] [--variant] [--block INDEX=HEX]... "
                 "[--fault KIND[:VALUE]]... [--disconnect-after MS] [--gateway] [--link PATH]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    drivesim::SimulatorOptions options;
    std::vector<std::pair<std::uint16_t, std::vector<std::uint8_t>>> blocks;
    std::vector<drivesim::Fault> faults;
    bool gateway = false;
    std::int32_t disconnectAfterMs = -1;
    std::string link;

    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--echo") {
            options.rs485Echo = true;
        } else if (arg == "--variant") {
            options.serviceVariant = true;
        } else if (arg == "--gateway") {
            gateway = true;
        } else if (arg == "--baud" && hasValue) {
            if (!ParseInt(argv[++i], &options.paceBaud) || options.paceBaud < 0)
                return Usage();
        } else if (arg == "--disconnect-after" && hasValue) {
            if (!ParseInt(argv[++i], &disconnectAfterMs) || disconnectAfterMs < 0)
                return Usage();
        } else if (arg == "--block" && hasValue) {
            const std::string_view block = argv[++i];
            const std::size_t eq = block.find('=');
            std::int32_t index = 0;
            std::vector<std::uint8_t> bytes;
            if (eq == std::string_view::npos || !ParseInt(block.substr(0, eq), &index) || index < 0 ||
                index > 0xFFFF || !ParseHex(block.substr(eq + 1), &bytes))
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

    drivesim::DriveSimulator simulator(options);
    for (auto& [index, bytes] : blocks)
        simulator.SetBlockImage(index, std::move(bytes));
    for (const drivesim::Fault& fault : faults)
        simulator.QueueFault(fault);

    if (gateway) {
        std::string line;
        while (std::getline(std::cin, line)) {
            std::vector<std::uint8_t> frame;
            if (!ParseHex(line, &frame)) {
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
    try {
        const std::string slave = simulator.StartPty();
        if (!link.empty()) {
            // Only a link of ours is replaced, never a file that happens to be there.
            std::error_code error;
            if (std::filesystem::is_symlink(link, error))
                std::filesystem::remove(link, error);
            std::filesystem::create_symlink(slave, link, error);
            if (error) {
                std::cerr << "drivesim: cannot publish the pty as " << link << ": " << error.message() << "\n";
                simulator.Stop();
                return 1;
            }
        }
        std::cout << "PTY " << slave << "\n" << std::flush;
    } catch (const std::exception& e) {
        std::cerr << "drivesim: " << e.what() << "\n";
        return 1;
    }
    // Until a signal, or until the line has been hung up.
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        const timespec tick{0, 50'000'000};
        if (sigtimedwait(&signals, nullptr, &tick) >= 0)
            break;
        if (disconnectAfterMs >= 0 &&
            std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(disconnectAfterMs))
            simulator.HangUp();
        if (simulator.IsHungUp()) {
            std::cout << "HANGUP\n" << std::flush;
            break;
        }
    }
    simulator.Stop();
    if (!link.empty()) {
        std::error_code error;
        if (std::filesystem::is_symlink(link, error))
            std::filesystem::remove(link, error);
    }
    return 0;
}
