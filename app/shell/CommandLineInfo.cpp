/*
 * Sorts the program's arguments into switches and a file name, and can join them back into one
 * line. Parsing only adds to the fields: it sets flags and fills an empty file name, but clears
 * nothing, so a second call on the same object builds on the first.
 */
#include "app/shell/CommandLineInfo.h"

#include <strings.h>

namespace {

bool SameSwitch(const std::string& given, const char* name)
{
    return ::strcasecmp(given.c_str(), name) == 0;
}

}  // namespace

void CCommandLineInfo::ParseCommandLine(const std::vector<std::string>& arguments)
{
    for (const std::string& argument : arguments) {
        if (argument.empty())
            continue;
        // "/" also begins every absolute path: a "/" argument with a further "/"
        // in it is a path, not a switch.
        const bool isSwitch =
            argument.size() > 1 &&
            (argument[0] == '-' || (argument[0] == '/' && argument.find('/', 1) == std::string::npos));
        // "/Embedding" is a switch, "/home/a.txt" a file; a lone "-" or "/" is too short for a
        // switch and counts as a file name.
        if (isSwitch) {
            const std::string name = argument.substr(1);
            if (SameSwitch(name, "Embedding")) {
                m_bRunEmbedded = true;
            } else if (SameSwitch(name, "Automation")) {
                m_bRunAutomated = true;
            }
            continue;
        }
        if (m_strFileName.empty()) {
            m_strFileName = argument;
            // Only the default command is changed, so a command the caller set beforehand survives
            // a file argument.
            if (m_nShellCommand == FileNew)
                m_nShellCommand = FileOpen;
        }
    }
}

std::string CCommandLineInfo::JoinArguments(const std::vector<std::string>& arguments)
{
    std::string line;
    for (const std::string& argument : arguments) {
        if (!line.empty())
            line += ' ';
        // No quotes are added, so an argument that contains blanks cannot be told from several
        // arguments afterwards.
        line += argument;
    }
    return line;
}
