// Dialogs 249 ("Drive Information"), 545 ("Firmware Download") and 342
// ("AutoComm"), and the banner of 545.

#include "app/resources/DriveInfoResources.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

namespace kv_resources {

namespace {

// Describes three dialogs as constant tables and paints the banner that one of them shows.
// RegisterDriveInfoResources adds the banner and the templates to the resource table, and
// EnsureDriveInfoResources wraps it so that repeated calls do not register again; the accessors
// return the constants directly. The information dialog pairs each label with a value control on
// the same row, and the values other than the part number start empty. Label ids 3200 to 3211 are
// consecutive and can be walked as a range, while 3292 and 3765 need separate handling.
constexpr DlgControl kDriveInfoControls[] = {
    dlg::LTEXT("Part Number:", 3200, 7, 9, 80, 8),
    dlg::LTEXT("KSSGGGGJJSSSGBBMMMY-HHHH ", IDC_INFO_PART_NUMBER, 92, 9, 150, 8),
    dlg::LTEXT("Serial Number:", 3201, 7, 23, 80, 8),
    dlg::LTEXT("", IDC_INFO_SERIAL, 92, 23, 150, 8),
    dlg::LTEXT("Drive Firmware:", 3202, 7, 37, 80, 8),
    dlg::LTEXT("", IDC_INFO_DRIVE_FIRMWARE, 92, 37, 150, 8),
    dlg::LTEXT("Bootloader:", 3203, 7, 51, 80, 8),
    dlg::LTEXT("", IDC_INFO_BOOTLOADER, 92, 51, 150, 8),
    dlg::LTEXT("Main:", 3204, 7, 65, 80, 8),
    dlg::LTEXT("", IDC_INFO_MAIN, 92, 65, 150, 8),
    dlg::LTEXT("FPGA:", 3205, 7, 79, 80, 8),
    dlg::LTEXT("", IDC_INFO_FPGA, 92, 79, 150, 8),
    dlg::LTEXT("Co-processor:", 3292, 7, 93, 80, 8),
    dlg::LTEXT("", IDC_INFO_COPROCESSOR, 92, 93, 150, 8),
    dlg::DEFPUSHBUTTON("OK", IDOK, 243, 7, 50, 14, WS_TABSTOP),
    dlg::PUSHBUTTON("Details >>", IDC_INFO_DETAILS, 243, 25, 50, 14, WS_TABSTOP),
    // The top of the details section: hidden, it only marks where the
    // collapsed dialog ends.
    dlg::LTEXT("", IDC_INFO_SEPARATOR, 7, 110, 286, 1, 0),
    dlg::LTEXT("Control Board:", 3206, 7, 118, 80, 8),
    dlg::LTEXT("", IDC_INFO_CONTROL_BOARD, 92, 118, 150, 8),
    dlg::LTEXT("Version:", 3207, 7, 132, 80, 8),
    dlg::LTEXT("", IDC_INFO_CONTROL_VERSION, 92, 132, 150, 8),
    dlg::LTEXT("Serial Number:", 3208, 7, 146, 80, 8),
    dlg::LTEXT("", IDC_INFO_CONTROL_SERIAL, 92, 146, 150, 8),
    dlg::LTEXT("Power Board:", 3209, 7, 162, 80, 8),
    dlg::LTEXT("", IDC_INFO_POWER_BOARD, 92, 162, 150, 8),
    dlg::LTEXT("Version:", 3210, 7, 176, 80, 8),
    dlg::LTEXT("", IDC_INFO_POWER_VERSION, 92, 176, 150, 8),
    dlg::LTEXT("Serial Number:", 3211, 7, 190, 80, 8),
    dlg::LTEXT("", IDC_INFO_POWER_SERIAL, 92, 190, 150, 8),
    dlg::LTEXT("Motion Engine Support:", 3765, 7, 206, 84, 8),
    dlg::LTEXT("", IDC_INFO_MOTION_ENGINE, 92, 206, 150, 8),
};

// The height of 230 is that of the opened dialog, whose last row ends at 214. Collapsed, it ends
// at the separator at 110, just below the co-processor row, which ends at 101.
constexpr DlgTemplate kDriveInfo{IDD_DRIVE_INFO,
                                 "Drive Information",
                                 0,
                                 0,
                                 300,
                                 230,
                                 DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                 "MS Shell Dlg",
                                 8,
                                 kDriveInfoControls};

// The picture takes the full width of 260 at the top and is named "#547", the number ResetBanner's
// image is registered under. Yes returns as IDOK and No as IDCANCEL.
constexpr DlgControl kDriveResetControls[] = {
    dlg::CONTROL("#547", IDC_DRIVE_RESET_BANNER, CtlKind::Picture, SS_BITMAP, 0, 0, 260, 30),
    dlg::LTEXT("The drive will now be reconfigured.  A drive reset is recommended to reinitialize the drive.  A "
               "reset will process all power-up actions and may enable the bridge.  Would you like to reset the "
               "drive after it has been reconfigured?",
               IDC_STATIC, 10, 38, 240, 40),
    dlg::DEFPUSHBUTTON("Yes", IDOK, 70, 84, 50, 14, WS_TABSTOP),
    dlg::PUSHBUTTON("No", IDCANCEL, 140, 84, 50, 14, WS_TABSTOP),
};

constexpr DlgTemplate kDriveReset{IDD_DRIVE_RESET,
                                  "Firmware Download",
                                  0,
                                  0,
                                  260,
                                  106,
                                  DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                  "MS Shell Dlg",
                                  8,
                                  kDriveResetControls};

constexpr DlgControl kOkToContinueControls[] = {
    dlg::LTEXT("Press OK to continue AutoCommutation, when motor is at rest.", IDC_STATIC, 10, 10, 200, 20),
    dlg::DEFPUSHBUTTON("OK", IDOK, 85, 36, 50, 14, WS_TABSTOP),
};

constexpr DlgTemplate kOkToContinue{IDD_OK_TO_CONTINUE,
                                    "AutoComm",
                                    0,
                                    0,
                                    220,
                                    58,
                                    DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                    "MS Shell Dlg",
                                    8,
                                    kOkToContinueControls};

// The 390 by 45 pixels are 1.5 times the control's 260 by 30 dialog units, so the picture has the
// control's proportions. If either size changes, the other has to follow.
QImage ResetBanner()
{
    QImage image(390, 45, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient background(0, 0, 390, 0);
    background.setColorAt(0, QColor(0, 70, 140));
    background.setColorAt(1, QColor(8, 30, 64));
    // The fill covers the whole image, so the undefined pixels of a new QImage need no clearing
    // first.
    p.fillRect(image.rect(), background);
    p.setPen(Qt::white);
    // A font needs an existing QGuiApplication, so the banner cannot be painted during static
    // initialization. The size is set in pixels so that the text keeps its proportion to the fixed
    // height of 45 whatever the screen resolution.
    QFont title;
    title.setPixelSize(18);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRect(12, 0, 370, 45), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Firmware Download"));
    return image;
}

}  // namespace

const DlgTemplate& DriveInfoTemplate()
{
    return kDriveInfo;
}

const DlgTemplate& DriveResetTemplate()
{
    return kDriveReset;
}

const DlgTemplate& OkToContinueTemplate()
{
    return kOkToContinue;
}

void RegisterDriveInfoResources()
{
    CResourceTable& table = CResourceTable::Instance();
    table.AddImage(IDB_DRIVE_RESET_BANNER, ResetBanner());
    table.AddDialog(kDriveInfo);
    table.AddDialog(kDriveReset);
    table.AddDialog(kOkToContinue);
}

void EnsureDriveInfoResources()
{
    // A static local is initialized on the first pass only, and competing threads wait for it, so
    // the lambda runs once. Its value is of no interest. The flag knows only of calls through this
    // function, not of a direct call of RegisterDriveInfoResources.
    static const bool registered = [] {
        RegisterDriveInfoResources();
        return true;
    }();
    (void)registered;
}

}  // namespace kv_resources
