/*
 * Keeps the polling windows in one global list and passes suspend and resume on to them. Both
 * walks use a copy of the list, because a window that leaves meanwhile changes m_users and, as the
 * last one, deletes the list itself.
 */
#include "app/framework/controls/DriveDataUserList.h"

#include <algorithm>

#include "app/model/transfer/IParamTransfer.h"

namespace {

constexpr int kDriveStatus = 0x200000;
constexpr int kLastOfflineStatus = 3;

DriveDataUserList* g_list = nullptr;

}  // namespace

DriveDataUserList* DriveDataUserList::Instance()
{
    if (!g_list)
        g_list = new DriveDataUserList;
    return g_list;
}

void DriveDataUserList::DestroyInstance()
{
    delete g_list;
    g_list = nullptr;
}

bool DriveDataUserList::Exists()
{
    return g_list != nullptr;
}

void DriveDataUserList::Add(CDriveDataUser* user)
{
    if (user && std::find(m_users.begin(), m_users.end(), user) == m_users.end())
        m_users.push_back(user);
}

void DriveDataUserList::Remove(CDriveDataUser* user)
{
    auto it = std::find(m_users.begin(), m_users.end(), user);
    if (it != m_users.end())
        m_users.erase(it);
    // The global pointer is cleared before the delete, so that Instance never hands out the
    // deleted list. No member may be touched after this block.
    if (m_users.empty() && g_list == this) {
        g_list = nullptr;
        delete this;
    }
}

void DriveDataUserList::NotifyAll(qvx_drive::IParamTransfer* adapter)
{
    int status = 0;
    const bool read = adapter && adapter->ReadParameterFromDrive(kDriveStatus, true) &&
                      adapter->GetParameterValueInt(kDriveStatus, status);
    // A failed read is offline whatever the status holds; after a good read 3 is still offline and
    // 4 is online.
    const bool online = read && status > kLastOfflineStatus;
    // A user may leave the list while it resumes: walk a copy.
    const std::vector<CDriveDataUser*> users = m_users;
    for (CDriveDataUser* user : users)
        user->ResumeDriveData(online);
}

void SuspendDriveDataUsers(DriveDataUserList* list)
{
    if (!list)
        return;
    const std::vector<CDriveDataUser*> users = list->Users();
    for (CDriveDataUser* user : users)
        user->SuspendDriveData();
}
