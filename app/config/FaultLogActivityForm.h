#pragma once

// The "Critical Event Activity" pane of the main window: reads the drive's
// activity log and lists its status changes with their drive times.

#include <vector>

#include "app/config/FaultLog.h"
#include "app/config/FaultLogPane.h"
#include "app/framework/controls/DriveDataUser.h"

class CFaultLogActivityForm : public CFaultLogPane, public CDriveDataUser {
    DECLARE_MESSAGE_MAP()

public:
    // How long the refresh waits for each verified read of the log.
    static constexpr ULONG kReadDeadline = 2000;

    CFaultLogActivityForm();
    ~CFaultLogActivityForm() override;

    // Reads the log again (only while online and shown): page select, a
    // verified read of the log codes, then the decoding of its groups, for
    // each read of the plan. A read that does not end answered, or a failing
    // server call, stops the refresh with a report; the list then holds what
    // the refresh had cleared it to.
    void ReadLog();
    // Asks for a file name and writes the rows in the order shown.
    void Export();
    void ClickColumn(int column) override;

    void SuspendDriveData() override;
    void ResumeDriveData(bool online) override;
    bool IsOnline() const { return m_online; }

    const std::vector<qvx_config::ActivityRow>& GetRows() const { return m_rows; }
    // The program-wide direction flags (true: descending).
    static bool IsDescending(int column);
    static void SetDescending(int column, bool descending);

protected:
    int OnCreate(LPCREATESTRUCT lpcs);
    void OnDestroy();
    void OnRefresh() { ReadLog(); }
    void OnExport() { Export(); }
    void Reread() override { ReadLog(); }

private:
    void ReadLogFromServer();
    void SortAndShow();

    bool m_online = true;
    bool m_registered = false;
    std::vector<qvx_config::ActivityLogRecord> m_records;
    std::vector<qvx_config::ActivityRow> m_rows;
};
