#pragma once
// The program's command line, as the class library's standard parsing reads
// it: arguments that begin with "-", and those that begin with "/" and hold
// no further "/", are switches; the first other argument is the file to open
// (so an absolute path is a file, "/Embedding" a switch). Known switches (any case): "Embedding" and
// "Automation" (started by another program); others are ignored. The program
// registers nothing, so there is no registration switch.

#include <string>
#include <vector>

class CCommandLineInfo {
public:
    enum ShellCommand { FileNew, FileOpen, FileDDE, FileNothing };

    void ParseCommandLine(const std::vector<std::string>& arguments);
    // The arguments joined by blanks, as one command line.
    static std::string JoinArguments(const std::vector<std::string>& arguments);

    ShellCommand m_nShellCommand = FileNew;
    std::string m_strFileName;
    bool m_bRunEmbedded = false;
    bool m_bRunAutomated = false;
};
