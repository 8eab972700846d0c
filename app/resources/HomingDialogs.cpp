// Dialog 394 (the Home page) and the pictures of the homing methods: for
// each method a sketch of the axis with the switches it looks for and the
// arrow of its search, labelled with its number.

#include "app/resources/HomingResources.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <string>

namespace kv_resources {

namespace {

constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_TABSTOP;
// CBS_DROPDOWNLIST allows a choice from the list but no typing, so a combo box can't hold a text
// that is not one of its entries.
constexpr DWORD kList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;

// The height of 60 given for the combo boxes includes the opened list. That is why they may reach
// to 176 although the picture starts at 136: the closed box is much lower.
constexpr DlgControl kHomingControls[] = {
    dlg::GROUPBOX("Parameters", IDC_STATIC, 7, 7, 246, 80),
    dlg::LTEXT("Home Position:", IDC_STATIC, 15, 22, 80, 8),
    dlg::EDITTEXT(IDC_HOME_POSITION, 100, 20, 80, 12, kEdit),
    dlg::LTEXT("counts", IDC_HOME_POSITION_UNIT, 185, 22, 62, 8),
    dlg::LTEXT("Fast Velocity:", IDC_STATIC, 15, 38, 80, 8),
    dlg::EDITTEXT(IDC_HOME_FAST_VELOCITY, 100, 36, 80, 12, kEdit),
    dlg::LTEXT("", IDC_HOME_FAST_VELOCITY_UNIT, 185, 38, 62, 8),
    dlg::LTEXT("Slow Velocity:", IDC_STATIC, 15, 54, 80, 8),
    dlg::EDITTEXT(IDC_HOME_SLOW_VELOCITY, 100, 52, 80, 12, kEdit),
    dlg::LTEXT("", IDC_HOME_SLOW_VELOCITY_UNIT, 185, 54, 62, 8),
    dlg::LTEXT("Homing Acceleration:", IDC_STATIC, 15, 70, 80, 8),
    dlg::EDITTEXT(IDC_HOME_ACCELERATION, 100, 68, 80, 12, kEdit),
    dlg::LTEXT("", IDC_HOME_ACCELERATION_UNIT, 185, 70, 62, 8),
    dlg::GROUPBOX("Method", IDC_STATIC, 7, 93, 246, 160),
    dlg::AUTOCHECKBOX("Index", IDC_HOME_INDEX, 15, 118, 40, 10, WS_TABSTOP),
    dlg::LTEXT("Home Switch", IDC_STATIC, 60, 106, 60, 8),
    dlg::COMBOBOX(IDC_HOME_SWITCH, 60, 116, 60, 60, kList),
    dlg::LTEXT("Limit Switch", IDC_STATIC, 125, 106, 60, 8),
    dlg::COMBOBOX(IDC_HOME_LIMIT_SWITCH, 125, 116, 60, 60, kList),
    dlg::LTEXT("Direction", IDC_STATIC, 190, 106, 56, 8),
    dlg::COMBOBOX(IDC_HOME_DIRECTION, 190, 116, 56, 60, kList),
    dlg::CONTROL("", IDC_HOME_PICTURE, CtlKind::Picture, SS_BITMAP, 15, 136, 230, 110),
};

constexpr DlgTemplate kHoming{IDD_HOMING, "", 0, 0, 260, 260, WS_CHILD, "MS Shell Dlg", 8, kHomingControls};

// The parts of a method as its picture shows them: index, home switch edge
// (0 none, 1 rising, 2 falling), limit switch (0 none, 1 positive, 2
// negative), direction (0 none, 1 positive, 2 negative).
struct MethodParts {
    int method;
    int index;
    int edge;
    int limit;
    int direction;
};

// Methods 17 to 30 repeat 1 to 14 in the same order without the index pulse: 7 is {index, falling
// edge, positive limit, negative direction} and 23 is the same with index 0. The numbers 15, 16,
// 31 and 32 have no row. A new row also needs a bitmap id from HomingMethodBitmap.
constexpr MethodParts kMethods[] = {
    {1, 1, 0, 2, 1},  {2, 1, 0, 1, 2},  {3, 1, 2, 0, 2},  {4, 1, 1, 0, 1},  {5, 1, 2, 0, 1},  {6, 1, 1, 0, 2},
    {7, 1, 2, 1, 2},  {8, 1, 1, 1, 1},  {9, 1, 1, 1, 2},  {10, 1, 2, 1, 1}, {11, 1, 2, 2, 1}, {12, 1, 1, 2, 2},
    {13, 1, 1, 2, 1}, {14, 1, 2, 2, 2}, {17, 0, 0, 2, 1}, {18, 0, 0, 1, 2}, {19, 0, 2, 0, 2}, {20, 0, 1, 0, 1},
    {21, 0, 2, 0, 1}, {22, 0, 1, 0, 2}, {23, 0, 2, 1, 2}, {24, 0, 1, 1, 1}, {25, 0, 1, 1, 2}, {26, 0, 2, 1, 1},
    {27, 0, 2, 2, 1}, {28, 0, 1, 2, 2}, {29, 0, 1, 2, 1}, {30, 0, 2, 2, 2}, {33, 1, 0, 0, 2}, {34, 1, 0, 0, 1},
    {35, 0, 0, 0, 0},
};

// The size in pixels is 1.5 times the picture control's 230 by 110 dialog units in both
// directions, which keeps the proportions. Change the two together.
constexpr int kWidth = 345;
constexpr int kHeight = 165;

void Arrow(QPainter& p, int x0, int x1, int y)
{
    p.drawLine(x0, y, x1, y);
    // The head's strokes run back from the tip at x1, against the direction of travel. For an
    // arrow from 112 to 232 the offset is -8, so they end at x = 224.
    const int head = x1 > x0 ? -8 : 8;
    p.drawLine(x1, y, x1 + head, y - 5);
    p.drawLine(x1, y, x1 + head, y + 5);
}

QImage MethodPicture(const MethodParts& parts)
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QFont title;
    title.setPixelSize(14);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::black);
    p.drawText(QRect(8, 4, kWidth - 16, 20), Qt::AlignLeft | Qt::AlignVCenter, QString("Method %1").arg(parts.method));
    // The axis, negative to the left.
    const int axis = 110;
    p.setPen(QPen(Qt::darkGray, 2));
    p.drawLine(20, axis, kWidth - 20, axis);
    QFont small;
    small.setPixelSize(11);
    p.setFont(small);
    p.drawText(QRect(20, axis + 6, 20, 14), Qt::AlignLeft, "-");
    p.drawText(QRect(kWidth - 40, axis + 6, 20, 14), Qt::AlignRight, "+");
    // The limit switch at its end of the axis.
    if (parts.limit != 0) {
        // With a width of 345 the positive switch stands at x = 305 and the negative one at 40,
        // both inside the axis line that runs from 20 to 325.
        const int x = parts.limit == 1 ? kWidth - 40 : 40;
        p.fillRect(QRect(x - 6, axis - 40, 12, 40), QColor(200, 40, 40));
        p.setPen(Qt::black);
        p.drawText(QRect(x - 40, axis - 56, 80, 14), Qt::AlignCenter,
                   parts.limit == 1 ? "Positive limit" : "Negative limit");
    }
    // The home switch in the middle, with the edge the search uses.
    if (parts.edge != 0) {
        const int x = kWidth / 2;
        p.setPen(QPen(QColor(30, 90, 200), 2));
        QPainterPath step;
        // y grows downwards, so the high level of the switch is the smaller value, axis - 38, and
        // a rising edge goes from axis - 8 up to it. The edge itself lies at the middle of the
        // picture.
        if (parts.edge == 1) {
            step.moveTo(x - 40, axis - 8);
            step.lineTo(x, axis - 8);
            step.lineTo(x, axis - 38);
            step.lineTo(x + 40, axis - 38);
        } else {
            step.moveTo(x - 40, axis - 38);
            step.lineTo(x, axis - 38);
            step.lineTo(x, axis - 8);
            step.lineTo(x + 40, axis - 8);
        }
        // No brush has been set, so the open path is stroked as a line and not filled.
        p.drawPath(step);
        p.setPen(Qt::black);
        p.drawText(QRect(x - 100, axis - 56, 200, 14), Qt::AlignCenter,
                   parts.edge == 1 ? "Home switch, rising edge" : "Home switch, falling edge");
    }
    // The index pulses along the axis.
    if (parts.index != 0) {
        p.setPen(QPen(QColor(0, 140, 60), 2));
        // Gives six marks, at x = 60, 105, 150, 195, 240 and 285. The next would be 330, past the
        // limit of 305.
        for (int x = 60; x < kWidth - 40; x += 45)
            p.drawLine(x, axis + 4, x, axis + 18);
        p.setPen(Qt::black);
        p.drawText(QRect(8, axis + 22, kWidth - 16, 14), Qt::AlignLeft, "Index pulse");
    }
    // The search: towards the direction.
    p.setPen(QPen(Qt::black, 2));
    // Method 35 is the one row without a direction. It gets a sentence in place of the arrow,
    // since the axis does not move.
    if (parts.direction == 1)
        Arrow(p, kWidth / 2 - 60, kWidth / 2 + 60, 40);
    else if (parts.direction == 2)
        Arrow(p, kWidth / 2 + 60, kWidth / 2 - 60, 40);
    else
        p.drawText(QRect(8, 30, kWidth - 16, 20), Qt::AlignCenter, "Home at the present position");
    return image;
}

// Has the same size as the method pictures, so the control can swap one for the other without a
// change of layout.
QImage NoMethodPicture()
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    QFont font;
    font.setPixelSize(14);
    p.setFont(font);
    p.setPen(QColor(160, 30, 30));
    p.drawText(image.rect(), Qt::AlignCenter, "No homing method\nfor this combination");
    return image;
}

}  // namespace

const DlgTemplate& HomingTemplate()
{
    return kHoming;
}

// Maps the three runs of method numbers onto consecutive ids by shrinking the offset at each gap:
// 14 gives 448 and 17 gives 449, then 30 gives 462 and 33 gives 463. Numbers in the gaps, such as
// 15, and those outside the runs get the picture of no method.
UINT HomingMethodBitmap(int method)
{
    if (method >= 1 && method <= 14)
        return static_cast<UINT>(434 + method);
    if (method >= 17 && method <= 30)
        return static_cast<UINT>(432 + method);
    if (method >= 33 && method <= 35)
        return static_cast<UINT>(430 + method);
    return IDB_HOMING_NO_METHOD;
}

// Needs a running QGuiApplication, because the pictures contain text and Qt can't use fonts
// without one.
void RegisterHomingResources()
{
    CResourceTable& table = CResourceTable::Instance();
    table.AddDialog(kHoming);
    // Ids come from the same function that lookups use, so the two can't drift apart. A row whose
    // number that function does not know would be stored under the id of the no-method picture.
    for (const MethodParts& parts : kMethods)
        table.AddImage(HomingMethodBitmap(parts.method), MethodPicture(parts));
    table.AddImage(IDB_HOMING_NO_METHOD, NoMethodPicture());
}

void EnsureHomingResources()
{
    // A local static is initialised on the first call alone, even if several threads arrive
    // together. The lambda returns a value just to have something to store. The flag knows nothing
    // of direct calls to RegisterHomingResources, so after one of those the first call here still
    // registers again.
    static const bool registered = [] {
        RegisterHomingResources();
        return true;
    }();
    (void)registered;
}

}  // namespace kv_resources
