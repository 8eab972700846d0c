/*
 * Finds serial ports by looking at names in the device directory and at links in its serial/by-id
 * folder; no device is opened. Both scans feed one map keyed by device path, so a port met twice
 * becomes one entry whose description comes from the link. The result is sorted so that numbers in
 * names count as numbers. ListOfferedSerialPorts then appends paths from an environment variable,
 * which stay behind the sorted ones in the order given. Directory errors end a scan quietly
 * instead of throwing.
 */
#include "platform/serial/SerialPortList.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string_view>
#include <system_error>

namespace qvx::serial {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPrefixes[] = {"ttyS", "ttyUSB", "ttyACM", "ttyAMA", "rfcomm"};

// The name's prefix when it is one of kPrefixes followed by digits only.
std::string_view SerialPrefix(std::string_view name)
{
    for (std::string_view prefix : kPrefixes) {
        // The strict size test demands at least one digit: ttyS alone fails, ttyS0 passes, and
        // ttySAC0 fails at the A.
        if (name.size() > prefix.size() && name.substr(0, prefix.size()) == prefix &&
            std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                        [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }))
            return prefix;
    }
    return {};
}

// A legacy UART slot with no hardware behind it reports port type 0.
bool HasNoUart(const std::string& sysClassTty, const std::string& name)
{
    std::ifstream in(sysClassTty + "/" + name + "/type");
    int type = -1;
    // The stream is tested first because a failed parse also stores 0. A port whose type file is
    // missing or unreadable is therefore kept.
    return in >> type && type == 0;
}

// Orders ttyS2 before ttyS10.
bool NaturalLess(const std::string& a, const std::string& b)
{
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const bool da = std::isdigit(static_cast<unsigned char>(a[i])) != 0;
        const bool db = std::isdigit(static_cast<unsigned char>(b[j])) != 0;
        if (da && db) {
            std::size_t ei = i, ej = j;
            while (ei < a.size() && std::isdigit(static_cast<unsigned char>(a[ei])))
                ++ei;
            while (ej < b.size() && std::isdigit(static_cast<unsigned char>(b[ej])))
                ++ej;
            std::string_view na(a.data() + i, ei - i), nb(b.data() + j, ej - j);
            while (na.size() > 1 && na.front() == '0')
                na.remove_prefix(1);
            while (nb.size() > 1 && nb.front() == '0')
                nb.remove_prefix(1);
            // Without leading zeros the longer run is the larger number, so no conversion can
            // overflow: 2 against 10 is decided by length, 10 against 12 by comparing the text.
            if (na.size() != nb.size())
                return na.size() < nb.size();
            if (na != nb)
                return na < nb;
            // Equal numbers may differ in length, as 07 and 7 do, so each string moves on by its
            // own run.
            i = ei;
            j = ej;
            continue;
        }
        if (a[i] != b[j])
            return a[i] < b[j];
        ++i;
        ++j;
    }
    return a.size() - i < b.size() - j;
}

}  // namespace

std::vector<SerialPortEntry> ListSerialPorts(const std::string& devDir, const std::string& sysClassTty)
{
    std::map<std::string, std::string> found;  // path -> description
    std::error_code ec;

    for (fs::directory_iterator it(devDir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const std::string_view prefix = SerialPrefix(name);
        if (prefix.empty())
            continue;
        if (prefix == "ttyS" && HasNoUart(sysClassTty, name))
            continue;
        found.emplace(it->path().string(), std::string());
    }

    const fs::path byId = fs::path(devDir) / "serial" / "by-id";
    ec.clear();
    for (fs::directory_iterator it(byId, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code linkEc;
        if (!fs::is_symlink(it->symlink_status(linkEc)))
            continue;
        fs::path target = fs::read_symlink(it->path(), linkEc);
        if (linkEc)
            continue;
        if (target.is_relative())
            target = byId / target;
        // A link such as ../../ttyUSB0 becomes /dev/serial/by-id/../../ttyUSB0 and then
        // /dev/ttyUSB0, the same key the first scan used. This works on the text alone; the target
        // is not looked up.
        target = target.lexically_normal();
        // Assignment fills in the description of a known port or adds one whose name the prefix
        // test passed over.
        found[target.string()] = it->path().filename().string();
    }

    std::vector<SerialPortEntry> ports;
    ports.reserve(found.size());
    for (auto& [path, description] : found)
        ports.push_back({path, description});
    std::sort(ports.begin(), ports.end(),
              [](const SerialPortEntry& a, const SerialPortEntry& b) { return NaturalLess(a.path, b.path); });
    return ports;
}

std::vector<SerialPortEntry> ListOfferedSerialPorts()
{
    return ListOfferedSerialPorts("/dev", "/sys/class/tty");
}

std::vector<SerialPortEntry> ListOfferedSerialPorts(const std::string& devDir, const std::string& sysClassTty)
{
    std::vector<SerialPortEntry> ports = ListSerialPorts(devDir, sysClassTty);
    const char* extra = std::getenv("QVX_EXTRA_SERIAL_PORTS");
    std::string_view rest = extra ? extra : "";
    while (!rest.empty()) {
        // With no colon left, substr takes the whole rest. The value a::b yields a, an empty piece
        // that is skipped, and b.
        const std::size_t colon = rest.find(':');
        const std::string path(rest.substr(0, colon));
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        std::error_code error;
        if (path.empty() || !fs::exists(path, error))
            continue;
        if (std::none_of(ports.begin(), ports.end(), [&](const SerialPortEntry& p) { return p.path == path; }))
            ports.push_back({path, {}});
    }
    return ports;
}

}  // namespace qvx::serial
