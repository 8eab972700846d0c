// The oscilloscope's dialogs: the view's form (159), the settings page (573)
// and "Custom Preset Options" (535); the presets menu (832), the string of a
// refused signal change, and the drawn icons and swatches.

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include "app/resources/ScopeResources.h"
#include "platform/ui/FrameResources.h"
#include "platform/ui/SpinButtonCtrl.h"

namespace kv_resources {

namespace {

// Describes the oscilloscope's windows as constant tables, paints its icons and swatches in
// memory, and hands the lot to the shared registries through EnsureScopeResources, the one
// function visible outside. That function looks ids up before adding, so later calls add nothing.
// The order of the rows in the control arrays matters: it sets the tab order, the extent of the
// radio group and which edit field a spin button serves. Painting the "?" icon draws text, so a
// QGuiApplication has to exist before the first call.
constexpr DlgControl kPresetControls[] = {
    dlg::AUTORADIOBUTTON("Load Preset", IDC_PRESET_LOAD, 14, 12, 70, 10, WS_GROUP | WS_TABSTOP),
    dlg::AUTORADIOBUTTON("Save Layout as", IDC_PRESET_SAVE, 14, 32, 66, 10),
    dlg::EDITTEXT(IDC_PRESET_NAME, 84, 30, 90, 13, ES_AUTOHSCROLL | WS_GROUP | WS_TABSTOP),
    dlg::DEFPUSHBUTTON("OK", IDOK, 40, 60, 50, 14, WS_GROUP | WS_TABSTOP),
    dlg::PUSHBUTTON("Cancel", IDCANCEL, 96, 60, 50, 14, WS_TABSTOP),
};
// WS_GROUP on "Load Preset" opens the radio group and WS_GROUP on the name field closes it, so the
// two radio buttons exclude each other and count as index 0 and 1. A control put between them
// would shift those indexes.
constexpr DlgTemplate kPresetOptions{IDD_CUSTOM_PRESET_OPTIONS,
                                     "Custom Preset Options",
                                     0,
                                     0,
                                     186,
                                     82,
                                     DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                     "MS Shell Dlg",
                                     8,
                                     kPresetControls};

// The two hidden LTEXT rows mark out areas of the form and show no text. The settings area is 136
// by 225, exactly the size of kPage, so the two must change together. The areas stack without
// overlap: settings ends at 5 + 225 = 230 and the waveform area starts at 235, ending at 369,
// level with the bottom of the channel list (320 + 49).
constexpr DlgControl kViewControls[] = {
    dlg::CONTROL("", IDC_SCOPE_PLOT, CtlKind::Custom, WS_TABSTOP, 7, 7, 310, 310),
    dlg::CONTROL("", IDC_SCOPE_CHANNEL_LIST, CtlKind::ListView,
                 LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 7, 320, 308, 49),
    dlg::PUSHBUTTON("Presets", IDC_SCOPE_PRESETS, 7, 371, 60, 14, WS_TABSTOP),
    dlg::PUSHBUTTON("+", IDC_SCOPE_ADD_SIGNAL, 122, 371, 60, 14, WS_TABSTOP),
    dlg::PUSHBUTTON("?", IDC_SCOPE_CHANGE_SIGNAL, 185, 371, 60, 14, WS_TABSTOP),
    dlg::PUSHBUTTON("-", IDC_SCOPE_REMOVE_SIGNAL, 248, 371, 60, 14, WS_TABSTOP),
    dlg::LTEXT("Scope settings page", IDC_SCOPE_SETTINGS_PLACE, 323, 5, 136, 225, NOT_WS_VISIBLE),
    dlg::LTEXT("Waveform generator page", IDC_SCOPE_WAVEFORM_PLACE, 323, 235, 136, 134, NOT_WS_VISIBLE),
    dlg::PUSHBUTTON("Data Capture", IDC_SCOPE_DATA_CAPTURE, 366, 371, 50, 14,
                    NOT_WS_VISIBLE | WS_DISABLED | WS_TABSTOP),
};
constexpr DlgTemplate kView{IDD_SCOPE_VIEW, "", 0, 0, 466, 392, WS_CHILD, "MS Shell Dlg", 8, kViewControls};

// With UDS_AUTOBUDDY a Win32 spin button attaches to the control just before it, so each spin row
// must directly follow its edit row. UDS_ALIGNRIGHT then moves it inside the edit's right edge,
// which is why the unit texts can start at 102 although the spin row is placed at 98 with width
// 10. UDS_SETBUDDYINT is absent, so the spin does not write numbers into the field itself.
constexpr DWORD kSpin = UDS_ARROWKEYS | UDS_ALIGNRIGHT | UDS_AUTOBUDDY;
// The "\n" separated items take their list index from their order: "500 usec" is 0, "1 msec" is 1
// and "2 sec" is 11, so code that goes by index depends on this order. The two measure lists start
// empty and need filling at run time. Scale and horizontal location are read-only and cannot be
// typed into, while offset and level can.
constexpr DlgControl kPageControls[] = {
    dlg::GROUPBOX("Display", IDC_STATIC, 3, 2, 130, 78),
    dlg::LTEXT("Time/Div:", IDC_STATIC, 8, 15, 38, 8),
    dlg::COMBOBOX_ITEMS(IDC_SCOPE_TIME_BASE, 48, 13, 80, 150, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP,
                        "500 usec\n1 msec\n2 msec\n5 msec\n10 msec\n20 msec\n50 msec\n100 msec\n200 msec\n"
                        "500 msec\n1 sec\n2 sec"),
    dlg::LTEXT("Scale:", IDC_STATIC, 8, 31, 38, 8),
    dlg::EDITTEXT(IDC_SCOPE_SCALE, 48, 29, 70, 12, ES_AUTOHSCROLL | ES_READONLY | WS_TABSTOP),
    dlg::CONTROL("", IDC_SCOPE_SCALE_SPIN, CtlKind::Spin, kSpin, 118, 29, 10, 12),
    dlg::LTEXT("Offset:", IDC_STATIC, 8, 47, 38, 8),
    dlg::EDITTEXT(IDC_SCOPE_OFFSET, 48, 45, 50, 12, ES_AUTOHSCROLL | WS_TABSTOP),
    dlg::CONTROL("", IDC_SCOPE_OFFSET_SPIN, CtlKind::Spin, kSpin, 98, 45, 10, 12),
    dlg::LTEXT("Static", IDC_SCOPE_OFFSET_UNIT, 102, 47, 30, 8),
    dlg::LTEXT("Horiz Loc:", IDC_STATIC, 8, 63, 38, 8),
    dlg::EDITTEXT(IDC_SCOPE_HORIZONTAL, 48, 61, 50, 12, ES_AUTOHSCROLL | ES_READONLY | WS_TABSTOP),
    dlg::CONTROL("", IDC_SCOPE_HORIZONTAL_SPIN, CtlKind::Spin, kSpin, 98, 61, 10, 12),
    dlg::GROUPBOX("Trigger", IDC_STATIC, 3, 82, 130, 82),
    dlg::LTEXT("Source:", IDC_STATIC, 8, 95, 38, 8),
    dlg::PUSHBUTTON("", IDC_SCOPE_SOURCE, 48, 93, 80, 13, WS_TABSTOP),
    dlg::LTEXT("Level:", IDC_STATIC, 8, 111, 38, 8),
    dlg::EDITTEXT(IDC_SCOPE_LEVEL, 48, 109, 50, 12, ES_AUTOHSCROLL | WS_TABSTOP),
    dlg::CONTROL("", IDC_SCOPE_LEVEL_SPIN, CtlKind::Spin, kSpin, 98, 109, 10, 12),
    dlg::LTEXT("Units", IDC_SCOPE_LEVEL_UNIT, 102, 111, 30, 8),
    dlg::LTEXT("Slope:", IDC_STATIC, 8, 127, 38, 8),
    dlg::COMBOBOX_ITEMS(IDC_SCOPE_SLOPE, 48, 125, 50, 40, CBS_DROPDOWNLIST | WS_TABSTOP, "Up\nDown"),
    dlg::LTEXT("Mode:", IDC_STATIC, 8, 143, 38, 8),
    dlg::COMBOBOX_ITEMS(IDC_SCOPE_MODE, 48, 141, 50, 60, CBS_DROPDOWNLIST | WS_TABSTOP, "Normal\nSingle\nAuto\nRoll"),
    dlg::PUSHBUTTON("Stop", IDC_SCOPE_RUN, 101, 141, 28, 13, WS_TABSTOP),
    dlg::GROUPBOX("Measure ", IDC_STATIC, 3, 166, 130, 56),
    dlg::AUTOCHECKBOX("Time ", IDC_SCOPE_TIME_CHECK, 8, 178, 38, 10, WS_TABSTOP),
    dlg::EDITTEXT(IDC_SCOPE_TIME_TEXT, 48, 177, 80, 12, ES_AUTOHSCROLL | ES_READONLY),
    dlg::COMBOBOX(IDC_SCOPE_MEASURE1, 8, 192, 38, 80, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
    dlg::EDITTEXT(IDC_SCOPE_MEASURE1_TEXT, 48, 192, 80, 12, ES_AUTOHSCROLL | ES_READONLY),
    dlg::COMBOBOX(IDC_SCOPE_MEASURE2, 8, 207, 38, 80, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
    dlg::EDITTEXT(IDC_SCOPE_MEASURE2_TEXT, 48, 207, 80, 12, ES_AUTOHSCROLL | ES_READONLY),
};
constexpr DlgTemplate kPage{IDD_SCOPE_SETTINGS, "", 0, 0, 136, 225, WS_CHILD, "MS Shell Dlg", 8, kPageControls};

// POPUP opens a level that END closes, so a new item belongs before END. The command ids have a
// gap (32936, then 32939 and 32940), so a slot cannot be worked out as the first id plus an index.
constexpr MenuItemTemplate kPresetItems[] = {
    menu::POPUP("Presets"),
    menu::ITEM("Current", ID_SCOPE_PRESET_CURRENT),
    menu::ITEM("Velocity", ID_SCOPE_PRESET_VELOCITY),
    menu::ITEM("Position", ID_SCOPE_PRESET_POSITION),
    menu::END(),
};
constexpr MenuTemplate kPresetMenu{IDR_SCOPE_PRESETS, kPresetItems};

constexpr StringEntry kStrings[] = {
    {IDS_SCOPE_CHANGE_FAILED, "Could not change signal."},
};

QImage NewImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels; without this fill, whatever the icon leaves
    // unpainted would show garbage.
    image.fill(Qt::transparent);
    return image;
}

// A small trace with a sign drawn over it: "+", "?" or "-"; the presets
// icon shows three stacked traces.
QImage ButtonIcon(char sign)
{
    QImage image = NewImage(16, 16);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor trace(0, 128, 0);
    p.setPen(QPen(trace, 1.5));
    QPainterPath wave;
    // The wave is painted before the switch, so it lies beneath every sign, and keeps to the left
    // half (x 1 to 8) to leave room for one.
    wave.moveTo(1, 11);
    wave.cubicTo(4, 3, 6, 3, 8, 11);
    p.drawPath(wave);
    p.setPen(QPen(QColor(24, 74, 140), 2));
    switch (sign) {
    case '+':
        p.drawLine(QPointF(11.5, 6), QPointF(11.5, 15));
        p.drawLine(QPointF(7, 10.5), QPointF(16, 10.5));
        break;
    case '-':
        p.drawLine(QPointF(7, 10.5), QPointF(16, 10.5));
        break;
    case '?': {
        QFont font = p.font();
        // A size in pixels keeps the glyph inside its 9 by 12 box whatever the screen's DPI.
        font.setPixelSize(11);
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRectF(7, 4, 9, 12), Qt::AlignCenter, "?");
        break;
    }
    // Any other character lands here; the presets icon passes '='. The pen goes back to the trace
    // colour, and the lines fall at y = 3.5, 8 and 12.5.
    default:
        p.setPen(QPen(trace, 1.5));
        for (int row = 0; row < 3; ++row)
            p.drawLine(QPointF(2, 3.5 + row * 4.5), QPointF(14, 3.5 + row * 4.5));
        break;
    }
    return image;
}

// A 39 x 11 swatch: plain (no frame, no bar) or a framed bar in the colour.
QImage Swatch(QRgb colour, bool bar)
{
    QImage image(39, 11, QImage::Format_RGB32);
    image.fill(bar ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    if (bar) {
        QPainter p(&image);
        p.setPen(QColor(128, 128, 128));
        p.setBrush(QColor(colour));
        // A one pixel pen makes the outline cover x 2 to 36 and y 3 to 7, which centres it with
        // margins of 2 and 3 pixels. The colour fills the 33 by 3 pixels inside.
        p.drawRect(2, 3, 34, 4);
    }
    return image;
}

}  // namespace

void EnsureScopeResources()
{
    CResourceTable& table = CResourceTable::Instance();
    // Tested apart from the view, so this dialog is added even when the view is already in the
    // table.
    if (table.FindDialog(IDD_CUSTOM_PRESET_OPTIONS) == nullptr)
        table.AddDialog(kPresetOptions);
    // The view's template stands for everything below it: once it is found, the page, string, menu
    // and images are taken as added too.
    if (table.FindDialog(IDD_SCOPE_VIEW) != nullptr)
        return;
    table.AddDialog(kView);
    table.AddDialog(kPage);
    table.AddStrings(kStrings);
    CFrameResources::Instance().AddMenu(kPresetMenu);
    table.AddImage(IDI_SCOPE_ADD, ButtonIcon('+'));
    table.AddImage(IDI_SCOPE_CHANGE, ButtonIcon('?'));
    table.AddImage(IDI_SCOPE_REMOVE, ButtonIcon('-'));
    table.AddImage(IDI_SCOPE_PRESETS, ButtonIcon('='));
    // The channels' colours (white, yellow, red, green, magenta, silver,
    // blue, orange) as the plot draws them.
    const struct {
        // The ids are listed one by one because they are not consecutive: 356, the plain white
        // swatch, lies between the second and third bars.
        UINT id;
        QRgb colour;
    } swatches[] = {{352, qRgb(255, 255, 255)}, {355, qRgb(255, 255, 0)}, {357, qRgb(255, 0, 0)},
                    {358, qRgb(0, 255, 0)},     {359, qRgb(128, 0, 255)}, {360, qRgb(192, 192, 192)},
                    {361, qRgb(0, 0, 255)},     {362, qRgb(255, 128, 0)}};
    // Without a bar the colour argument is ignored and the image is filled white.
    table.AddImage(IDB_SCOPE_SWATCH_WHITE, Swatch(qRgb(255, 255, 255), false));
    for (const auto& swatch : swatches)
        table.AddImage(swatch.id, Swatch(swatch.colour, true));
}

}  // namespace kv_resources
