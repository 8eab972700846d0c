#pragma once

// "Data Inconsistency Warning": what to do with a drive whose data is
// inconsistent. Choice 0 disconnects, 1 downloads a project to the drive, 2
// loads the drive's default values. SetInconsistent (before DoModal)
// disables the download, so that the dialog cannot answer 1.

#include "platform/ui/Dialog.h"

class CDataInconsistanceDialog : public CDialog {
public:
    explicit CDataInconsistanceDialog(CWnd* parent = nullptr);

    void SetInconsistent() { m_downloadDisabled = 1; }
    int GetChoice() const { return m_choice; }

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

private:
    int m_choice = 0;
    unsigned char m_downloadDisabled = 0;
};
