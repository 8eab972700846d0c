// Project files through the session: opening and saving them around the
// store's project reader and writer, with the session's own sections.
//
// The text project reader and writer are not in the tree yet: until they
// are, no file can be opened or saved and every attempt reports it.

#include "server/session/DriveSession.h"

int32_t CDriveSession::OpenProject(const std::string& fileName)
{
    if (!IsProjectFileName(fileName)) {
        ErrorEventCallback(FILE_IS_NOT_A_PROJECT_FILE_EVENT, 0);
        return 0;
    }
    ErrorEventCallback(UNABLE_TO_OPEN_FILE_EVENT, 0);
    return 0;
}

bool CDriveSession::SaveProject(const std::string&, int32_t)
{
    ErrorEventCallback(UNABLE_TO_OPEN_FILE_EVENT, 0);
    return false;
}

void CDriveSession::WriteIndexSequenceSection(CProjectIniFile&) {}
void CDriveSession::ReadIndexSequenceSection(const CProjectIniFile&) {}
void CDriveSession::WriteUserStorageSection(CProjectIniFile&) {}
void CDriveSession::ReadUserStorageSection(const CProjectIniFile&) {}

bool CDriveSession::IsProjectFileName(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return false;
    std::string extension = name.substr(dot);
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return extension == ".kdf";
}
