/*
 * Picks the run's action from the joined arguments, serving when no switch matches.
 */
#include "portsift/PortsiftCommandLine.h"

#include <cctype>

namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    // tolower is undefined for negative values, hence the casts.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

PortsiftAction ParsePortsiftCommandLine(std::string_view commandLine)
{
    std::size_t at = commandLine.find_first_of("-/");
    // Tries every hyphen and slash in turn: in "a-b /regserver" the rest after the hyphen fails,
    // then the rest after the slash matches.
    while (at != std::string_view::npos) {
        const std::string_view rest = commandLine.substr(at + 1);
        if (EqualsIgnoringCase(rest, "UnregServer"))
            return PortsiftAction::Unregister;
        if (EqualsIgnoringCase(rest, "RegServer"))
            return PortsiftAction::Register;
        at = commandLine.find_first_of("-/", at + 1);
    }
    return PortsiftAction::Serve;
}

std::string JoinCommandLine(int argc, char** argv)
{
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            line += ' ';
        line += argv[i];
    }
    return line;
}
