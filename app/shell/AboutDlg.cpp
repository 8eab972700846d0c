/*
 * Fills the about box when it opens and composes its version and build date texts. OnInitDialog
 * gets the names, the icon and the program's path from the application object and the version
 * strings from the resources, then passes them through the two static helpers, which keep no state
 * and work from their arguments alone.
 */
#include "app/shell/AboutDlg.h"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>

#include "app/resources/ShellResources.h"
#include "app/shell/Kavelin300App.h"
#include "platform/ui/ResourceTable.h"
#include "platform/ui/Static.h"

CAboutDlg::CAboutDlg(CWnd* pParent) : CDialog(kv_resources::IDD_ABOUTBOX, pParent) {}

std::string CAboutDlg::VersionText(const std::string& versionResource, const std::string& releaseSuffix)
{
    std::string version = versionResource;
    for (char& c : version) {
        if (c == ',')
            c = '.';
    }
    // Only the last dot and what follows it are cut, so "7.3" would become "7", and a text without
    // any separator stays whole.
    const size_t lastDot = version.rfind('.');
    if (lastDot != std::string::npos)
        version.erase(lastDot);
    if (releaseSuffix != " ")
        version += " " + releaseSuffix;
    return version;
}

std::string CAboutDlg::BuildDateText(const std::string& programFile)
{
    struct stat status {};
    if (programFile.empty() || ::stat(programFile.c_str(), &status) != 0)
        return {};
    std::tm local{};
    int month = 0, day = 0, year = 0;
    // A time that cannot be converted leaves the three numbers at 0, and the text then reads
    // "Build Date 0/0/0" instead of being empty.
    if (::localtime_r(&status.st_mtime, &local)) {
        // The month counts from 0 and the year from 1900: March 2024 arrives as 2 and 124.
        month = local.tm_mon + 1;
        day = local.tm_mday;
        year = local.tm_year + 1900;
    }
    char text[64];
    std::snprintf(text, sizeof text, "Build Date %i/%i/%i", month, day, year);
    return text;
}

BOOL CAboutDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Without an application object the box still opens, with none of its texts filled in here.
    CKavelin300App* app = GetApp();
    if (!app)
        return TRUE;
    SetWindowText(app->GetProductName());
    if (auto* icon = GetDlgItemAs<CStatic>(kv_resources::IDC_ABOUT_ICON))
        icon->SetIcon(app->GetLargeIcon());
    SetDlgItemText(kv_resources::IDC_ABOUT_COMPANY, app->GetCompanyName());
    SetDlgItemText(kv_resources::IDC_ABOUT_VERSION, VersionText(AfxLoadString(kv_resources::IDS_VERSION),
                                                                AfxLoadString(kv_resources::IDS_RELEASE_SUFFIX)));
    SetDlgItemText(kv_resources::IDC_ABOUT_BUILD_DATE, BuildDateText(app->GetProgramFile()));
    return TRUE;
}
