#pragma once

// Reading a ".kdf" text project into the parameter store.
//
// The project is read into a copy of the store, which the store takes over
// only when the whole project was read without a single message: a project
// that fails to open leaves the store, its layouts, the project format and
// the spooler polling interval as they were. The messages of a failed open
// are appended to the project's log beside it.

#include <cstdint>
#include <optional>
#include <string>

#include "server/projectfiles/KdfProjectStore.h"
#include "server/projectfiles/ProjectIniFile.h"
#include "server/projectfiles/ProjectResult.h"

// What the header sections of a project hold besides block values.
struct KdfHeaderReading {
    KdfProjectHeader header;
    // Set when the "Lib" section names an interface.
    std::optional<std::string> librarySettings;
    std::optional<int32_t> spoolerPollingInterval;
};

// Loads the container's file and reads it into the store. On failure the
// result's messages are the lines appended to the log. An open that
// succeeds with notices (values of the board sections kept as written) logs
// them too and answers them as its messages.
ProjectResult OpenKdfProject(IKdfProjectStore& store, CProjectIniFile& file);

// The header keys of "Drive Configuration Parameters", "Additional Data",
// "Firmware" and "Lib". False only when "Config_Version" names a version
// the store does not know; missing keys add messages.
bool ReadKdfProject(std::string& messages, IKdfProjectStore& store, const CProjectIniFile& file,
                    const std::string& currentVersionText, KdfHeaderReading& reading);

// Every block's own section, read with the layouts of the project's
// version. False when a block reported a failure. The board sections (the
// power and control board blocks, which the program takes from the drive
// and only writes back) keep a value their fields cannot hold as written,
// with a line in `notices` (see CParameterData::ReadTextEntries); without
// `notices` those lines join `messages`.
bool ReadKdfBlockSections(std::string& messages, IKdfProjectStore& store, const CProjectIniFile& file,
                          std::string* notices = nullptr);

// A numeric version text ("a b c d") into the firmware values' four version
// words; a text with letters, or with fewer numbers, changes nothing.
void ParseConfigVersionNumbers(IKdfProjectStore& store, const std::string& text);

// The log beside a project: its name with the extension of the last path
// component replaced by ".log" (added when there is none).
std::string ProjectLogName(const std::string& projectName);

// Appends a dated block with the messages to the project's log. The log is
// never reached through a symbolic link and is used only when it is a
// regular file of the user's own (made 0600 when missing): another user who
// may write the project's folder cannot turn it into a write elsewhere.
// Empty when written, otherwise a notice that says why it was not.
std::string AppendProjectLog(const std::string& projectName, const std::string& messages);
