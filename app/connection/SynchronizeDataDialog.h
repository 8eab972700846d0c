#pragma once

// "Download/Upload Project": after connecting to a drive whose project
// differs from the open one. "Download" answers 1, "Upload" 2; a dialog
// closed otherwise answers 0.

#include "platform/ui/Dialog.h"
#include "platform/ui/ToolTipCtrl.h"

class CSynchronizeDataDialog : public CDialog {
    DECLARE_MESSAGE_MAP()

public:
    static constexpr const char* kDownloadTip = "Click button to download the active project to the drive";
    static constexpr const char* kUploadTip = "Click button to upload the project data from the drive";

    explicit CSynchronizeDataDialog(CWnd* parent = nullptr);

    int GetChoice() const { return m_choice; }
    const CToolTipCtrl& GetToolTip() const { return m_toolTip; }

    BOOL OnInitDialog() override;

private:
    void OnDownload();
    void OnUpload();

    int m_choice = 0;
    CToolTipCtrl m_toolTip;
};
