#pragma once
// The registry program's switches: "RegServer" or "UnregServer" after a hyphen or a slash,
// compared without regard to case with the whole rest of the command line, so a switch counts
// only when nothing, not even a blank, follows it. Anything else starts the server.

#include <string>
#include <string_view>

enum class PortsiftAction { Serve, Register, Unregister };

PortsiftAction ParsePortsiftCommandLine(std::string_view commandLine);

// The program's arguments as one command line, joined by single blanks.
std::string JoinCommandLine(int argc, char** argv);
