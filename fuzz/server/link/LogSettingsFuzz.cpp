// The traffic-log settings text "LogData.txt": read whole without a fault,
// every setting within what the text can give.

#include <algorithm>
#include <sstream>
#include <string>

#include "fuzz/FuzzInput.h"
#include "server/link/LogSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream in(text);
    const LogSettings settings = ParseLogSettings(in);
    FUZZ_CHECK(settings.ringCapacity >= 0);
    // One index at most for each line.
    const std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    FUZZ_CHECK(settings.loggedIndexes.size() <= lines);
    FUZZ_CHECK(settings.problems.size() <= 2);
    for (const std::string& problem : settings.problems)
        FUZZ_CHECK(problem.rfind("LogData.txt: ", 0) == 0);
    return 0;
}
