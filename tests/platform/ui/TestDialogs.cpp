/*
 * Registers the three shared templates and routes control notifications to the recording dialog,
 * which turns them into log lines that tests can filter by prefix.
 */
#include "TestDialogs.h"

#include "platform/ui/ResourceTable.h"

void RegisterTestTemplates()
{
    CResourceTable::Instance().AddDialog(kMainTemplate);
    CResourceTable::Instance().AddDialog(kPaneTemplate);
    CResourceTable::Instance().AddDialog(kOtherTemplate);
}

// The ranges cover ids 1000 to 1100, so clicks on IDOK and IDCANCEL are not logged.
BEGIN_MESSAGE_MAP(CRecorderDialog, CDialog)
ON_CONTROL_RANGE(EN_CHANGE, 1000, 1100, &CRecorderDialog::OnEnChange)
ON_CONTROL_RANGE(EN_SETFOCUS, 1000, 1100, &CRecorderDialog::OnEnSetFocus)
ON_CONTROL_RANGE(EN_KILLFOCUS, 1000, 1100, &CRecorderDialog::OnEnKillFocus)
ON_CONTROL_RANGE(CBN_SELCHANGE, 1000, 1100, &CRecorderDialog::OnSelChange)
ON_CONTROL_RANGE(CLBN_CHKCHANGE, 1000, 1100, &CRecorderDialog::OnClbnChkChange)
ON_CONTROL_RANGE(BN_CLICKED, 1000, 1100, &CRecorderDialog::OnBnClicked)
ON_NOTIFY_RANGE(IPN_FIELDCHANGED, 1000, 1100, &CRecorderDialog::OnIpnFieldChanged)
ON_WM_HSCROLL()
END_MESSAGE_MAP()

void CRecorderDialog::OnHScroll(UINT code, UINT pos, CWnd* bar)
{
    // A scroll without a control is logged with id 0.
    log.push_back("WM_HSCROLL " + std::to_string(bar ? bar->GetDlgCtrlID() : 0) + " code " + std::to_string(code) +
                  " pos " + std::to_string(pos));
}

std::vector<std::string> CRecorderDialog::Matching(const std::string& prefix) const
{
    std::vector<std::string> out;
    for (const std::string& s : log) {
        // Searching backwards from position 0 can match only at the start; an empty prefix matches
        // every entry.
        if (s.rfind(prefix, 0) == 0)
            out.push_back(s);
    }
    return out;
}
