#pragma once

// How a project file is told apart: by name when it is saved, by content
// when it is opened.

#include <cstdint>
#include <string>

#include "server/projectfiles/ProjectResult.h"

enum class ProjectSaveFormat {
    Text,                 // the ".kdf" INI text project
    FixedWidth,           // the older binary format of fixed-size fields
    DeviceConfiguration,  // the CANopen device configuration export
};

// How a save went, and in which format.
struct ProjectSaveResult {
    ProjectSaveFormat format = ProjectSaveFormat::Text;
    ProjectResult result;
};

// What the first line of a file says about its format.
enum class ProjectFileContent {
    Unreadable,  // the file could not be opened
    FixedWidth,  // the first line holds NUL bytes
    Text,        // anything else, an empty file included
};

// The store's project format value after a fixed-width file was opened.
inline constexpr uint32_t kFixedWidthProjectFormat = 1;

// True when the extension of the last path component is ".dcf", in any
// case ("a.DCF" is one, "a.dcf.old" and "a.dcf/b" are not).
bool HasDeviceConfigurationExtension(const std::string& path);

// A project opened from a fixed-width file is saved in that format whatever
// its new name; otherwise a ".dcf" name exports the device configuration
// and every other name gets the text format.
ProjectSaveFormat ChooseProjectSaveFormat(uint32_t projectFormat, const std::string& path);

// Reads the first line of the file (up to 32766 bytes, ending at a line
// feed) and calls it fixed-width when the bytes before its first NUL are
// more than 2 fewer than the bytes read, or when the file ends in that
// line after a NUL byte.
// A file that cannot be opened, or that is not a regular file of at most
// kMaxProjectFileBytes (a FIFO, a device), is Unreadable at once, with the
// failed-open message in *failure.
ProjectFileContent ClassifyProjectFile(const std::string& path, std::string* failure = nullptr);
