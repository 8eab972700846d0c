#pragma once

// A window that polls the drive on a timer. The shell suspends every such
// window before an exclusive drive operation and resumes them afterwards
// (DriveDataUserList). An implementing window removes itself from the list in
// its own destructor.
class CDriveDataUser {
public:
    virtual ~CDriveDataUser() {}
    // Stop the polling timers and forget the cached drive state.
    virtual void SuspendDriveData() = 0;
    // Restart polling when the drive is online.
    virtual void ResumeDriveData(bool online) = 0;
};
