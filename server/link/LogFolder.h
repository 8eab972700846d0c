#pragma once
// Where the server's logs go ("CommErr.txt", "LogData.txt", "canerror.txt",
// "mpierror.txt"): the "App Path" of the registry, used as it stands as the
// prefix of the file names, or, without one, the user's private state
// folder. Never the current folder.

#include <cstdio>
#include <string>

#include "server/link/LinkSettings.h"

// The prefix of the log files for an "App Path" (empty: none is set). Empty,
// with the reason in *why, when there is no folder for the logs.
std::string LogFilePrefix(const std::string& appPath, std::string* why = nullptr);
// The same for the "App Path" the settings give.
std::string LogFilePrefix(const ILinkSettings& settings, std::string* why = nullptr);
// The same for the "App Path" of the registry.
std::string RegistryLogFilePrefix(std::string* why = nullptr);

// A log of the log folder that is written only when it already exists, from
// its beginning ("canerror.txt", "mpierror.txt"): never through a link, never
// another user's file. Null when there is none to write.
std::FILE* OpenExistingServerLog(const char* name);
