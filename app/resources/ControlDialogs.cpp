// Dialogs 813 ("Save Changes"), 331 (please wait) and 557 ("Disable Orvane"),
// the please-wait strings, the save dialog's icon and the error balloon's.

#include <QColor>
#include <QImage>
#include <QPainter>

#include "app/resources/ControlResources.h"

namespace kv_resources {

namespace {

// Describes the save, please-wait and Orvane dialogs as constant tables and paints two 32 by 32
// icons in code. RegisterControlResources hands all of it, with the wait strings, to the shared
// resource table; the accessors give out the same constant data without a table lookup. The save
// dialog names its icon as "#816", the number under which SaveChangesIcon's picture is registered,
// so the two must change together. Its three check boxes start disabled and can be used only once
// other code enables them.
constexpr DlgControl kSaveControls[] = {
    dlg::ICON("#816", IDC_SAVE_ICON, 10, 10, 20, 20),
    dlg::LTEXT("Save Changes.....", IDC_SAVE_HEADER, 38, 12, 170, 10),
    dlg::LISTBOX(IDC_SAVE_PAGES, 38, 26, 170, 60, LBS_NOTIFY | WS_VSCROLL),
    dlg::GROUPBOX("Would you like to:", IDC_STATIC, 10, 92, 198, 58),
    dlg::AUTOCHECKBOX("Keep Changes", IDC_SAVE_KEEP, 20, 104, 170, 10, WS_DISABLED | WS_TABSTOP),
    dlg::AUTOCHECKBOX("Save Project to File", IDC_SAVE_PROJECT, 20, 118, 170, 10, WS_DISABLED | WS_TABSTOP),
    dlg::AUTOCHECKBOX("Store Changes to Drive NVM", IDC_SAVE_STORE, 20, 132, 170, 10, WS_DISABLED | WS_TABSTOP),
    dlg::DEFPUSHBUTTON("Ok", IDOK, 100, 158, 50, 14, WS_TABSTOP),
    dlg::PUSHBUTTON("Cancel", IDCANCEL, 158, 158, 50, 14, WS_TABSTOP),
};

constexpr DlgTemplate kSaveChanges{IDD_SAVE_CHANGES,
                                   "Save Changes",
                                   0,
                                   0,
                                   218,
                                   180,
                                   DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                   "MS Shell Dlg",
                                   8,
                                   kSaveControls};

// The text control has an id of its own, so its text can be exchanged. The wording here is for
// writing; kControlStrings holds the ones for reading, downloading and connecting.
constexpr DlgControl kWaitControls[] = {
    dlg::CTEXT("Please wait. Writing settings to non volatile memory.", IDC_WAIT_TEXT, 10, 14, 200, 20),
};

constexpr DlgTemplate kWait{
    IDD_WAIT, "", 0, 0, 220, 46, DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION, "MS Shell Dlg", 8, kWaitControls};

// Yes carries IDOK and No carries IDCANCEL, so a caller tests for IDOK to go on with the change.
// Yes is also the default button.
constexpr DlgControl kDisableOrvaneControls[] = {
    dlg::CTEXT("Making this configuration change will result in the configuration file not being compatible "
               "with Orvane.  If you continue the \"Configure for Orvane\" setting will be disabled.",
               IDC_DISABLE_ORVANE_TEXT, 10, 10, 220, 34),
    dlg::CTEXT("Would you like to continue?", IDC_DISABLE_ORVANE_QUESTION, 10, 50, 220, 10),
    dlg::DEFPUSHBUTTON("Yes", IDOK, 64, 68, 50, 14, WS_TABSTOP),
    dlg::PUSHBUTTON("No", IDCANCEL, 126, 68, 50, 14, WS_TABSTOP),
};

constexpr DlgTemplate kDisableOrvane{IDD_DISABLE_ORVANE,
                                     "Disable Orvane",
                                     0,
                                     0,
                                     240,
                                     90,
                                     DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                     "MS Shell Dlg",
                                     8,
                                     kDisableOrvaneControls};

constexpr StringEntry kControlStrings[] = {
    {IDS_WAIT_READING_NVM, "Please wait. Reading settings from non volatile memory."},
    {IDS_WAIT_DOWNLOADING, "Please wait. Downloading project to the drive."},
    {IDS_WAIT_CONNECTING, "Please wait attempting to connect."},
};

// A yellow triangle with an exclamation mark.
QImage SaveChangesIcon()
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF triangle[3] = {{16, 2}, {30, 29}, {2, 29}};
    p.setPen(QColor(120, 90, 0));
    p.setBrush(QColor(250, 200, 40));
    p.drawPolygon(triangle, 3);
    // The default pen cap is square and adds half the pen width, 1.5, at each end. The bar drawn
    // from 11 to 20 therefore reaches from 9.5 to 21.5, and the dot at 25 covers 23.5 to 26.5,
    // which leaves a gap of two pixels.
    p.setPen(QPen(Qt::black, 3));
    p.drawLine(QPointF(16, 11), QPointF(16, 20));
    p.drawPoint(QPointF(16, 25));
    return image;
}

// A red disc with a white cross: the error balloon's icon.
QImage ErrorBalloonIcon()
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(140, 0, 0));
    p.setBrush(QColor(220, 40, 40));
    p.drawEllipse(QRectF(2, 2, 28, 28));
    // Both strokes run between 11 and 21, so they cross at 16, the centre of the disc, which spans
    // 2 to 30. The round caps add 2 pixels at each end.
    p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(11, 11), QPointF(21, 21));
    p.drawLine(QPointF(21, 11), QPointF(11, 21));
    return image;
}

}  // namespace

const DlgTemplate& SaveChangesTemplate()
{
    return kSaveChanges;
}

const DlgTemplate& WaitTemplate()
{
    return kWait;
}

const DlgTemplate& DisableOrvaneTemplate()
{
    return kDisableOrvane;
}

// The span views a constant array that lives as long as the program, so the caller may keep it.
std::span<const StringEntry> ControlStrings()
{
    return kControlStrings;
}

// Adds everything without looking for earlier entries, so guarding against a second call is left
// to the caller.
void RegisterControlResources()
{
    CResourceTable& table = CResourceTable::Instance();
    table.AddDialog(kSaveChanges);
    table.AddDialog(kWait);
    table.AddDialog(kDisableOrvane);
    table.AddStrings(kControlStrings);
    table.AddImage(IDI_SAVE_CHANGES, SaveChangesIcon());
    table.AddImage(IDB_ERROR_BALLOON_ICON, ErrorBalloonIcon());
}

}  // namespace kv_resources
