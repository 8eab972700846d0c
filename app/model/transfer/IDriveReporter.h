#pragma once

#include <string>

namespace qvx_drive {

// Where the adapter reports what the drive or the server said: the name of
// the source and the message text, shown to the user.
class IDriveReporter {
public:
    virtual void ReportFromDrive(const std::string& source, const std::string& text) = 0;

protected:
    ~IDriveReporter() = default;
};

}  // namespace qvx_drive
