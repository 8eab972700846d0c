#pragma once
// The modal "Save Changes" dialog: the user decides whether pending changes
// are kept, the project saved to its file and the drive's parameters stored
// to its non-volatile memory. The dialog performs none of these itself; the
// caller reads the three results after IDOK (an OK with nothing checked is
// the caller's to treat as a refusal).

#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/DialogEx.h"
#include "platform/ui/ListBox.h"

struct IPellix;

class CQVXSaveDlg : public CDialogEx {
    DECLARE_MESSAGE_MAP()

public:
    // Asks the server for its connection state (1 = connected). A null server
    // raises the COM error of a null pointer, a failed call its own.
    explicit CQVXSaveDlg(IPellix* server, CWnd* pParent = nullptr);

    void AddChangedItems(const std::vector<std::string>& pages);
    void SetShowChangeList(bool show) { m_showList = show; }
    void SetProjectOption(bool project) { m_project = project; }
    void SetHideList(bool hide) { m_hideList = hide; }
    void SetKeepUnchecked(bool keepOff) { m_keepOff = keepOff; }
    // The store flag becomes true only while the server reports a connection;
    // answers the flag.
    bool SetStoreOption(bool want);

    BOOL OnInitDialog() override;
    void OnOK() override;

    // The results, read from the check boxes when OK is pressed.
    bool m_keepChanges = false;
    bool m_storeToNvm = false;
    bool m_saveProject = false;

    const std::vector<std::string>& ChangedItems() const { return m_changedItems; }
    bool IsConnected() const { return m_connected; }

private:
    void OnKeepClicked();
    static bool QueryConnected(IPellix* server);

    std::vector<std::string> m_changedItems;
    CMFCButton m_ok;
    CMFCButton m_cancel;
    CButton m_keep;
    CButton m_saveProjectCheck;
    CButton m_store;
    CListBox m_list;
    IPellix* m_server = nullptr;
    bool m_connected = false;
    bool m_showList = false;
    bool m_project = false;
    bool m_hideList = false;
    bool m_keepOff = false;
    bool m_storeFlag = false;
};
