#pragma once

#include <vector>

#include "app/framework/controls/DriveDataUser.h"

namespace qvx_drive {
class IParamTransfer;
}

// The process-wide list of the windows that poll the drive (not owned). The
// list is made on first use and deleted when its last user leaves or at
// application exit.
class DriveDataUserList {
public:
    // The global list, created on first use.
    static DriveDataUserList* Instance();
    // Deletes the global list (application exit).
    static void DestroyInstance();
    // Whether the global list exists now.
    static bool Exists();

    // Appends the user unless it is already in the list.
    void Add(CDriveDataUser* user);
    // Removes the user when present; when the list is then empty it deletes
    // itself and the next Instance makes a new one. `this` may be gone after.
    void Remove(CDriveDataUser* user);
    // Reads the drive status (0x200000, verified) through the adapter and
    // resumes every user in list order: online when the read succeeded and
    // the status is above 3. A null adapter counts as a failed read.
    void NotifyAll(qvx_drive::IParamTransfer* adapter);
    const std::vector<CDriveDataUser*>& Users() const { return m_users; }

private:
    DriveDataUserList() = default;
    DriveDataUserList(const DriveDataUserList&) = delete;
    DriveDataUserList& operator=(const DriveDataUserList&) = delete;

    std::vector<CDriveDataUser*> m_users;
};

// Suspends every user of the list in list order.
void SuspendDriveDataUsers(DriveDataUserList* list);
