#pragma once
// The decisions of project open and save that need no window: file names of
// "/"-separated UTF-8 paths, the device-configuration export decided by the
// last path component, the proposed name of a converted project, the
// writability test that creates nothing, and the file dialog filters. The
// flows themselves are members of CKavelin300App (ProjectFiles.cpp).

#include <string>

namespace kv_shell::projects {

// The server's built-in default project; never saved under this name.
inline constexpr const char* kDefaultProjectName = "QVX_DefaultProject.xxx";

// The text before the last "/" (empty without one) and the text after it.
std::string FolderOf(const std::string& path);
std::string FileNameOf(const std::string& path);

// A save target chosen in the save dialog. A last component ending in
// ".dcf" (any case) is a device configuration export; one ending in
// ".dcf.kdf" too, the dialog's appended ".kdf" then goes. Folders never
// decide and are never changed.
struct SaveTarget {
    std::string path;
    bool configurationExport = false;
};
SaveTarget ClassifySaveTarget(const std::string& chosen);

// The converted project's proposed file name: the file name without its
// extension followed by "_7_3.kdf".
std::string ConvertedProjectName(const std::string& path);

// Whether the target can be written, found without creating or changing
// anything: an existing file is opened for writing without truncation, a
// new one is judged by its folder.
enum class Writability { Writable, AccessDenied, Unknown };
Writability TestWritability(const std::string& path);

// The folder the save dialog opens in: "My Projects" of the data folder,
// made (with the data folder) when missing, since that is where projects go;
// when it cannot be made, the data folder, else the user's documents folder,
// else the home folder, whichever is a folder first. Never the folder the
// program was started from.
std::string SaveDialogFolder(const std::string& dataFolder);

// The file dialog filters with their product texts.
std::string OpenProjectFilter(const std::string& abbreviation);
std::string SaveProjectFilter(const std::string& companyName, bool hardwareType1);
std::string ConvertedProjectFilter();

}  // namespace kv_shell::projects
