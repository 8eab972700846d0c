#pragma once
// The about box: the product name as caption, the product's icon, version,
// build date (the executable's modification time) and company name.

#include "platform/ui/Dialog.h"

class CAboutDlg : public CDialog {
public:
    explicit CAboutDlg(CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;

    // "7,3,2,0" gives "7.3.2"; a release suffix other than a single blank
    // follows after a blank.
    static std::string VersionText(const std::string& versionResource, const std::string& releaseSuffix);
    // "Build Date m/d/yyyy" from the file's modification time in local time;
    // empty when the file's status cannot be read.
    static std::string BuildDateText(const std::string& programFile);
};
