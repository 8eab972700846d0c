// Dialog 585 of the CANopen PDO mapping pages and the images of its rows,
// buttons and cursor, drawn here. The dialog is 440 by 250 dialog units: the
// tree on the left, the list with its three buttons on the right, the PDO
// settings under the list and the capacity bar under the tree.

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include "app/resources/PdoMappingResources.h"

namespace kv_resources {

namespace {

constexpr DWORD kOff = WS_DISABLED;

constexpr DlgControl kMappingControls[] = {
    dlg::LTEXT("Available Objects:", IDC_STATIC, 7, 7, 100, 9),
    dlg::CONTROL("", IDC_PDO_TREE, CtlKind::Tree,
                 TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 7, 18,
                 150, 186),
    dlg::LTEXT("Mapping Capacity:", IDC_STATIC, 7, 212, 62, 9),
    dlg::CONTROL("", IDC_PDO_CAPACITY, CtlKind::Progress, WS_BORDER, 70, 211, 87, 10),
    dlg::LTEXT("Object Assignments:", IDC_STATIC, 165, 7, 100, 9),
    dlg::CONTROL("", IDC_PDO_LIST, CtlKind::ListView,
                 LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 165, 18, 240, 150),
    dlg::PUSHBUTTON("", IDC_PDO_MOVE_UP, 410, 18, 22, 20, BS_OWNERDRAW | kOff | WS_TABSTOP),
    dlg::PUSHBUTTON("", IDC_PDO_MOVE_DOWN, 410, 42, 22, 20, BS_OWNERDRAW | kOff | WS_TABSTOP),
    dlg::PUSHBUTTON("", IDC_PDO_REMOVE, 410, 66, 22, 20, BS_OWNERDRAW | kOff | WS_TABSTOP),
    dlg::PUSHBUTTON("Load Preset", IDC_PDO_LOAD_PRESET, 165, 173, 60, 14, WS_TABSTOP),
    dlg::PUSHBUTTON("Export DCF", IDC_PDO_EXPORT, 231, 173, 60, 14, WS_TABSTOP),
    dlg::GROUPBOX("PDO Settings", IDC_PDO_SETTINGS_GROUP, 165, 192, 267, 52, kOff),
    dlg::AUTOCHECKBOX("PDO Enabled", IDC_PDO_ENABLED, 172, 204, 70, 10, kOff | WS_TABSTOP),
    dlg::AUTOCHECKBOX("RTR Allowed", IDC_PDO_RTR_ALLOWED, 172, 217, 70, 10, kOff | WS_TABSTOP),
    dlg::LTEXT("COB-ID:", IDC_PDO_COB_ID_LABEL, 250, 205, 30, 9, kOff),
    dlg::EDITTEXT(IDC_PDO_COB_ID, 322, 203, 40, 12, ES_AUTOHSCROLL | kOff | WS_TABSTOP),
    dlg::LTEXT("Transmission Type:", IDC_PDO_TYPE_LABEL, 250, 219, 68, 9, kOff),
    dlg::COMBOBOX(IDC_PDO_TYPE, 322, 217, 100, 70, CBS_DROPDOWNLIST | WS_VSCROLL | kOff | WS_TABSTOP),
    dlg::LTEXT("Period:", IDC_PDO_PERIOD_LABEL, 172, 231, 28, 9, kOff),
    dlg::EDITTEXT(IDC_PDO_PERIOD, 200, 229, 30, 12, ES_AUTOHSCROLL | kOff | WS_TABSTOP),
    dlg::LTEXT("Sync Pulses", IDC_PDO_PERIOD_UNITS, 234, 231, 44, 9, kOff),
};

constexpr DlgTemplate kMapping{IDD_CANOPEN_PDO_MAPPING, "", 0, 0, 440, 250, WS_CHILD, "MS Shell Dlg", 8,
                               kMappingControls};

QImage Blank(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    return image;
}

// A red cross: a PDO that is not enabled.
QImage RedCross()
{
    QImage image = Blank(14);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(200, 30, 30), 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3, 3), QPointF(11, 11));
    p.drawLine(QPointF(11, 3), QPointF(3, 11));
    return image;
}

// A green tick: an enabled PDO.
QImage Tick()
{
    QImage image = Blank(14);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(20, 150, 40), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF tick[3] = {{2.5, 7.5}, {5.5, 10.5}, {11.5, 3.5}};
    p.drawPolyline(tick, 3);
    return image;
}

// An arrow on a 16 by 16 white ground, up or down; grey when disabled.
QImage Arrow(bool up, bool enabled)
{
    QImage image = Blank(16);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colour = enabled ? QColor(20, 60, 160) : QColor(160, 160, 160);
    p.setPen(colour);
    p.setBrush(colour);
    QPolygonF head;
    if (up)
        head << QPointF(8, 2) << QPointF(14, 9) << QPointF(2, 9);
    else
        head << QPointF(8, 14) << QPointF(14, 7) << QPointF(2, 7);
    p.drawPolygon(head);
    p.fillRect(up ? QRectF(5.5, 9, 5, 5) : QRectF(5.5, 2, 5, 5), colour);
    return image;
}

// A cross for the remove button; grey when disabled.
QImage RemoveCross(bool enabled)
{
    QImage image = Blank(16);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(enabled ? QColor(190, 20, 20) : QColor(160, 160, 160), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(4, 4), QPointF(12, 12));
    p.drawLine(QPointF(12, 4), QPointF(4, 12));
    return image;
}

// A pointing hand, its finger tip at the top left.
QImage HandCursor()
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(1, 0, 5, 14), 2.5, 2.5);  // the finger
    p.drawRoundedRect(QRectF(1, 9, 16, 13), 4, 4);     // the palm
    p.drawLine(QPointF(6, 12), QPointF(6, 16));
    p.drawLine(QPointF(10, 11), QPointF(10, 16));
    p.drawLine(QPointF(14, 11), QPointF(14, 16));
    return image;
}

}  // namespace

const DlgTemplate& CanOpenPdoMappingTemplate()
{
    return kMapping;
}

void RegisterPdoMappingResources()
{
    CResourceTable& table = CResourceTable::Instance();
    table.AddDialog(kMapping);
    table.AddImage(IDB_PDO_DISABLED, RedCross());
    table.AddImage(IDB_PDO_ENABLED, Tick());
    table.AddImage(IDB_MOVE_UP, Arrow(true, true));
    table.AddImage(IDB_MOVE_UP_DISABLED, Arrow(true, false));
    table.AddImage(IDB_MOVE_DOWN, Arrow(false, true));
    table.AddImage(IDB_MOVE_DOWN_DISABLED, Arrow(false, false));
    table.AddImage(IDB_REMOVE, RemoveCross(true));
    table.AddImage(IDB_REMOVE_DISABLED, RemoveCross(false));
    table.AddImage(IDC_HAND_CURSOR, HandCursor());
}

}  // namespace kv_resources
