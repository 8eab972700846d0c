/*
 * Reads point files line by line and passes each point on in drive units. ReadPvtFile pulls lines
 * through ReadLine, cuts them with Fields, turns the fields into numbers with ParsePvtNumber and
 * calls `add` once per line. Reading ends at the end of the file, at an empty line or at the first
 * failure; points handed over before a failure are not taken back here.
 */
#include "app/motion/PvtFile.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <vector>

namespace kv_motion {

namespace {

// The non-empty runs between ";" characters, at most three.
std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (start <= line.size() && fields.size() < 3) {
        std::size_t end = line.find(';', start);
        if (end == std::string::npos)
            end = line.size();
        // Empty runs are dropped, so later fields move up: ";5;;100" gives "5" and "100", read as
        // position and velocity. A run of blanks still counts as a field.
        if (end > start)
            fields.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    return fields;
}

// Reads one line of at most kMaxPvtLine characters without its line end;
// false at the end of the file or for a longer line (`tooLong` set).
bool ReadLine(std::istream& in, std::string& line, bool& tooLong)
{
    line.clear();
    tooLong = false;
    char c = 0;
    // Tells an empty line from the end of the file: "\n" returns true with an empty `line`, while
    // a read that gets no character returns false.
    bool any = false;
    while (in.get(c)) {
        any = true;
        if (c == '\n')
            break;
        // A '\r' counts towards the limit, because it is removed only after the loop.
        if (line.size() >= kMaxPvtLine) {
            tooLong = true;
            return false;
        }
        line.push_back(c);
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return any;
}

}  // namespace

bool ParsePvtNumber(const std::string& field, double& value)
{
    std::size_t at = 0;
    while (at < field.size() && (field[at] == ' ' || field[at] == '\t'))
        ++at;
    if (at < field.size() && field[at] == '+') {
        ++at;
        // A sign is followed by the number itself.
        if (at < field.size() && field[at] == '-')
            return false;
    }
    // std::from_chars accepts neither leading blanks nor a '+', so both were skipped above. It
    // must also consume the whole field: "1e3" gives 1000, "12 " fails. It can parse "inf" and
    // "nan", which the finite check refuses. `value` is untouched on failure.
    const char* first = field.data() + at;
    const char* last = field.data() + field.size();
    if (first == last)
        return false;
    double parsed = 0.0;
    const auto [end, error] = std::from_chars(first, last, parsed, std::chars_format::general);
    if (error != std::errc() || end != last || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

PvtReadResult ReadPvtFile(const std::string& path, const PvtUnits& units,
                          const std::function<int(const qvx_drive::PVTCommander::Point&)>& add)
{
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open())
        return PvtReadResult::kCannotOpen;
    std::string line;
    bool tooLong = false;
    int count = 0;
    while (ReadLine(in, line, tooLong)) {
        const std::vector<std::string> fields = Fields(line);
        if (fields.empty())
            break;
        double position = 0.0;
        double velocity = 0.0;
        double time = 0.0;
        if (!ParsePvtNumber(fields[0], position))
            return PvtReadResult::kBadNumber;
        if (fields.size() > 1 && !ParsePvtNumber(fields[1], velocity))
            return PvtReadResult::kBadNumber;
        if (fields.size() > 2 && !ParsePvtNumber(fields[2], time))
            return PvtReadResult::kBadNumber;
        // Cut first, then checked: 2147483647.9 becomes 2147483647 and passes. The check must
        // precede the cast, as converting a double outside the int32_t range is undefined.
        const double whole = std::trunc(time);
        if (whole > std::numeric_limits<int32_t>::max() || whole < std::numeric_limits<int32_t>::min())
            return PvtReadResult::kRefused;
        if (++count > kMaxPvtPoints)
            return PvtReadResult::kRefused;
        qvx_drive::PVTCommander::Point point;
        point.position = units.toDrivePosition ? units.toDrivePosition(position) : position;
        point.velocity = units.toDriveVelocity ? units.toDriveVelocity(velocity) : velocity;
        point.time = static_cast<int32_t>(whole);
        if (add(point) != qvx_drive::PVTCommander::kAdded)
            return PvtReadResult::kRefused;
    }
    // ReadLine also returns false for a line that is too long, so the flag separates that from a
    // normal end.
    return tooLong ? PvtReadResult::kBadNumber : PvtReadResult::kRead;
}

}  // namespace kv_motion
