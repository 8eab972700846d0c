// Dialogs 346 (reading a project), 481 (inconsistent drive data) and 210
// (download or upload), and images 662 and 663.

#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include "app/resources/ConnectionTimeResources.h"

namespace kv_resources {

namespace {

// Builds three dialog templates and two button images, and adds them to the resource table
// together. The templates are constant data; the images are painted by TransferImage when
// EnsureConnectionTimeResources finds them still to be added. That function takes dialog 210 as
// the sign that the whole set is in place, so nothing else may register 210 on its own.
constexpr DlgControl kReadingControls[] = {
    dlg::CTEXT("Please wait.  Reading project from drive.", IDC_STATIC, 7, 14, 172, 8),
};
// The window has no button and no WS_SYSMENU, so its caption offers no close box, and the code
// that opens it has to take it down again.
constexpr DlgTemplate kReading{IDD_READING_PROJECT,
                               "Reading Project",
                               0,
                               0,
                               186,
                               36,
                               DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_VISIBLE,
                               "MS Shell Dlg",
                               8,
                               kReadingControls};

// WS_GROUP on the first radio button opens a group that ends at the next control with WS_GROUP,
// the OK button. The three choices therefore exclude one another; a new choice belongs between
// them and OK, without that style.
constexpr DlgControl kInconsistencyControls[] = {
    dlg::LTEXT("WARNING!", IDC_STATIC, 7, 7, 206, 8),
    dlg::LTEXT("Data inconsistency was detected on the drive. The inconsistency will not affect the drive's "
               "operation. ",
               IDC_STATIC, 7, 19, 206, 24),
    dlg::AUTORADIOBUTTON("Disconnect from the drive", IDC_INCONSISTENCY_DISCONNECT, 14, 48, 190, 10,
                         WS_GROUP | WS_TABSTOP),
    dlg::AUTORADIOBUTTON("Download a project to the drive", IDC_INCONSISTENCY_DOWNLOAD, 14, 62, 190, 10),
    dlg::AUTORADIOBUTTON("Load drive default values", IDC_INCONSISTENCY_DEFAULTS, 14, 76, 190, 10),
    dlg::DEFPUSHBUTTON("OK", IDOK, 85, 96, 50, 14, WS_GROUP | WS_TABSTOP),
};
constexpr DlgTemplate kInconsistency{IDD_DATA_INCONSISTENCY,
                                     "Data Inconsistency Warning",
                                     0,
                                     0,
                                     220,
                                     117,
                                     DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                     "MS Shell Dlg",
                                     8,
                                     kInconsistencyControls};

constexpr DlgControl kSynchronizeControls[] = {
    dlg::PUSHBUTTON("Download", IDC_SYNCHRONIZE_DOWNLOAD, 7, 7, 80, 60, WS_TABSTOP),
    dlg::PUSHBUTTON("Upload", IDC_SYNCHRONIZE_UPLOAD, 97, 7, 80, 60, WS_TABSTOP),
};
// The width of 184 is made up of margin 7, button 80, gap 10, button 80 and margin 7.
constexpr DlgTemplate kSynchronize{IDD_SYNCHRONIZE_DATA,
                                   "Download/Upload Project",
                                   0,
                                   0,
                                   184,
                                   74,
                                   DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                   "MS Shell Dlg",
                                   8,
                                   kSynchronizeControls};

// A drive with an arrow into it (down: the project goes to the drive) or out
// of it (up: the drive's data comes to the program).
QImage TransferImage(bool toDrive)
{
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it must be cleared before painting.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 70), 1.2));
    p.setBrush(QColor(190, 195, 205));
    p.drawRoundedRect(QRectF(6, 20, 20, 10), 2, 2);
    p.setBrush(QColor(90, 200, 90));
    p.drawEllipse(QRectF(20, 23, 3, 3));
    const QColor arrow = toDrive ? QColor(40, 110, 200) : QColor(210, 120, 30);
    p.setPen(Qt::NoPen);
    p.setBrush(arrow);
    // Pointing down, the shaft covers y 2 to 11 and meets the head's base at 11, with the tip at
    // 19, just above the drive at 20. Pointing up, it covers 8 to 17 while the base lies at 9, so
    // shaft and head overlap by one pixel.
    p.drawRect(QRectF(13, toDrive ? 2 : 8, 6, 9));
    QPolygonF head;
    if (toDrive)
        head << QPointF(8, 11) << QPointF(24, 11) << QPointF(16, 19);
    else
        head << QPointF(8, 9) << QPointF(24, 9) << QPointF(16, 1);
    p.drawPolygon(head);
    return image;
}

}  // namespace

void EnsureConnectionTimeResources()
{
    CResourceTable& table = CResourceTable::Instance();
    if (table.FindDialog(IDD_SYNCHRONIZE_DATA) != nullptr)
        return;
    for (const DlgTemplate* dialog : {&kReading, &kInconsistency, &kSynchronize})
        table.AddDialog(*dialog);
    table.AddImage(IDB_SYNCHRONIZE_DOWNLOAD, TransferImage(true));
    table.AddImage(IDB_SYNCHRONIZE_UPLOAD, TransferImage(false));
}

}  // namespace kv_resources
