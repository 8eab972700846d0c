// Dialogs 845, 848, 849, 850, 852 and 857 of the Motion Panel, toolbars 163
// and 840 with their images, and the execution panes' command texts.

#include "app/resources/MotionPanelResources.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include "platform/ui/FrameResources.h"

namespace kv_resources {

namespace {

constexpr DWORD kCombo = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
constexpr DWORD kNumber = ES_AUTOHSCROLL | WS_TABSTOP;
// Style of the read-only values. Without word wrap a long name is cut off at the right edge
// instead of breaking into a second line, for which a field 10 units high has no room.
constexpr DWORD kShown = SS_LEFTNOWORDWRAP | SS_SUNKEN;

// The embedded motion pane (846, 150 x 120) goes where the placeholder is.
constexpr DlgControl kIndexExecControls[] = {
    dlg::GROUPBOX("Identification", IDC_IX_GROUP, 0, 0, 116, 56),
    dlg::LTEXT("Motion:", IDC_IX_MOTION_LABEL, 6, 12, 32, 8),
    dlg::COMBOBOX(IDC_IX_MOTION, 40, 10, 72, 90, kCombo),
    dlg::LTEXT("Name:", IDC_IX_NAME_LABEL, 6, 27, 32, 8),
    dlg::LTEXT("", IDC_IX_NAME, 40, 26, 72, 10, kShown),
    dlg::LTEXT("Type:", IDC_IX_TYPE_LABEL, 6, 41, 32, 8),
    dlg::LTEXT("", IDC_IX_TYPE, 40, 40, 72, 10, kShown),
    dlg::LTEXT("", IDC_MOTION_PLACEHOLDER, 0, 58, 150, 120, NOT_WS_VISIBLE),
};
// The placeholder starts at 58, below the 56 units of the group box, and ends at 58 + 120 = 178,
// which leaves 2 units at the bottom.
constexpr DlgTemplate kIndexExec{IDD_INDEX_EXEC, "", 0, 0, 150, 180, WS_CHILD, "MS Shell Dlg", 8, kIndexExecControls};

// The placeholder id is the same in panes 848, 849 and 850, so the code that embeds the motion
// pane can look for one id in each of them.
constexpr DlgControl kJogExecControls[] = {
    dlg::LTEXT("Jog:", IDC_JX_JOG_LABEL, 6, 4, 32, 8),
    dlg::COMBOBOX(IDC_JX_JOG, 40, 2, 60, 60, kCombo),
    dlg::LTEXT("", IDC_MOTION_PLACEHOLDER, 0, 18, 150, 120, NOT_WS_VISIBLE),
};
// Height is the 18 units above the placeholder, its 120, and 2 to spare.
constexpr DlgTemplate kJogExec{IDD_JOG_EXEC, "", 0, 0, 150, 140, WS_CHILD, "MS Shell Dlg", 8, kJogExecControls};

constexpr DlgControl kDynOpExecControls[] = {
    dlg::LTEXT("Type:", IDC_DX_TYPE_LABEL, 6, 4, 32, 8),
    dlg::COMBOBOX(IDC_DX_TYPE, 40, 2, 70, 60, kCombo),
    dlg::LTEXT("", IDC_MOTION_PLACEHOLDER, 0, 18, 150, 120, NOT_WS_VISIBLE),
};
// Laid out like the jog pane: one selector row, then the motion pane at 18.
constexpr DlgTemplate kDynOpExec{IDD_DYN_OP_EXEC, "", 0, 0, 150, 140, WS_CHILD, "MS Shell Dlg", 8, kDynOpExecControls};

// With no column header the list shows plain rows, and LVS_SINGLESEL limits the selection to one
// of them.
constexpr DlgControl kStatusControls[] = {
    dlg::GROUPBOX("Status", IDC_ST_GROUP, 0, 0, 116, 86),
    dlg::CONTROL("", IDC_ST_LIST, CtlKind::ListView, LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL | WS_BORDER, 5, 10,
                 106, 72),
};
constexpr DlgTemplate kStatus{IDD_EXEC_STATUS, "", 0, 0, 150, 88, WS_CHILD, "MS Shell Dlg", 8, kStatusControls};

// The file field is a static text, so a file can't be typed in; the button is the pane's one
// input.
constexpr DlgControl kPvtExecControls[] = {
    dlg::PUSHBUTTON("Open PVT File", IDC_PV_OPEN, 6, 2, 70, 14),
    dlg::LTEXT("File:", IDC_PV_FILE_LABEL, 6, 22, 20, 8),
    dlg::LTEXT("", IDC_PV_FILE, 28, 21, 84, 10, kShown),
};
constexpr DlgTemplate kPvtExec{IDD_PVT_EXEC, "", 0, 0, 150, 34, WS_CHILD, "MS Shell Dlg", 8, kPvtExecControls};

// The unit labels start empty, so they show nothing until text is set at run time. The jerk row is
// both hidden and disabled; code that brings it back must show and enable all three of its
// controls. IDC_JE_V2 shares the number 3696 with IDC_MOTION_PLACEHOLDER, and IDC_JE_V3_LABEL
// shares 3700 with IDC_JX_JOG, so look a control up in the pane that owns it.
constexpr DlgControl kJogEditControls[] = {
    dlg::GROUPBOX("Motion", IDC_JE_GROUP, 0, 0, 150, 106),
    dlg::LTEXT("Velocity 0:", IDC_JE_V0_LABEL, 6, 12, 44, 8),
    dlg::EDITTEXT(IDC_JE_V0, 52, 10, 56, 12, kNumber),
    dlg::LTEXT("", IDC_JE_V0_UNIT, 111, 12, 36, 8),
    dlg::LTEXT("Velocity 1:", IDC_JE_V1_LABEL, 6, 25, 44, 8),
    dlg::EDITTEXT(IDC_JE_V1, 52, 23, 56, 12, kNumber),
    dlg::LTEXT("", IDC_JE_V1_UNIT, 111, 25, 36, 8),
    dlg::LTEXT("Velocity 2:", IDC_JE_V2_LABEL, 6, 38, 44, 8),
    dlg::EDITTEXT(IDC_JE_V2, 52, 36, 56, 12, kNumber),
    dlg::LTEXT("", IDC_JE_V2_UNIT, 111, 38, 36, 8),
    dlg::LTEXT("Velocity 3:", IDC_JE_V3_LABEL, 6, 51, 44, 8),
    dlg::EDITTEXT(IDC_JE_V3, 52, 49, 56, 12, kNumber),
    dlg::LTEXT("", IDC_JE_V3_UNIT, 111, 51, 36, 8),
    dlg::LTEXT("Accel:", IDC_JE_ACCEL_LABEL, 6, 64, 44, 8),
    dlg::EDITTEXT(IDC_JE_ACCEL, 52, 62, 56, 12, kNumber),
    dlg::LTEXT("", IDC_JE_ACCEL_UNIT, 111, 64, 36, 8),
    dlg::LTEXT("Decel:", IDC_JE_DECEL_LABEL, 6, 77, 44, 8),
    dlg::EDITTEXT(IDC_JE_DECEL, 52, 75, 56, 12, kNumber),
    dlg::LTEXT("", IDC_JE_DECEL_UNIT, 111, 77, 36, 8),
    dlg::LTEXT("Jerk:", IDC_JE_JERK_LABEL, 6, 90, 44, 8, NOT_WS_VISIBLE | WS_DISABLED),
    dlg::EDITTEXT(IDC_JE_JERK, 52, 88, 56, 12, kNumber | NOT_WS_VISIBLE | WS_DISABLED),
    dlg::LTEXT("", IDC_JE_JERK_UNIT, 111, 90, 36, 8, NOT_WS_VISIBLE | WS_DISABLED),
};
// The height still counts the hidden jerk row, whose edit ends at 88 + 12 = 100, so showing it
// needs no new layout.
constexpr DlgTemplate kJogEdit{IDD_JOG_EDIT, "", 0, 0, 150, 108, WS_CHILD, "MS Shell Dlg", 8, kJogEditControls};

// Separators take no image. The seven commands left must stand in the order of the glyph list
// "motion" in RegisterMotionPanelResources, or buttons get the wrong pictures: ID_MOTION_FORWARD
// is the fifth command and uses cell 4.
constexpr UINT kMotionExecButtons[] = {ID_MOTION_HOME,         ID_MOTION_HALT,    ID_SEPARATOR,
                                       ID_MOTION_LOOP_REVERSE, ID_MOTION_REVERSE, ID_MOTION_FORWARD,
                                       ID_MOTION_FORWARD_LOOP, ID_MOTION_CYCLE};
// 16 x 15 is the size of one image cell and must agree with the sizes used in Draw and Strip.
constexpr ToolBarTemplate kMotionExecBar{IDR_MOTION_EXEC_BAR, 16, 15, kMotionExecButtons};
// Four commands, in the order of the glyph list "jog" below.
constexpr UINT kJogExecButtons[] = {ID_MOTION_HOME, ID_MOTION_HALT, ID_SEPARATOR, ID_MOTION_REVERSE, ID_MOTION_FORWARD};
constexpr ToolBarTemplate kJogExecBar{IDR_JOG_EXEC_BAR, 16, 15, kJogExecButtons};

// Each text holds a short name, a line break and a longer description. Entries are tied to
// commands by id, so their order is free.
constexpr StringEntry kCommandStrings[] = {
    {ID_MOTION_HOME, "Home\nExecute the Home Method"},
    {ID_MOTION_HALT, "Halt\nHalt Motion"},
    {ID_MOTION_REVERSE, "Reverse\nExecute motion in reverse"},
    {ID_MOTION_FORWARD, "Forward\nExecute motion"},
    {ID_MOTION_LOOP_REVERSE, "Loop Reverse\nRepeatedly execute motion in reverse"},
    {ID_MOTION_FORWARD_LOOP, "Forward Loop\nRepeatedly execute motion"},
    {ID_MOTION_CYCLE, "Cycle Motion\nLoop over forward and reverse motion"},
    {ID_PVT_RUN, "Run\nExecute Profile"},
    {ID_PVT_REPEAT, "Repeat\nLoop over Profile"},
};

// The values only select a shape in Draw. Which cell a glyph lands in depends on its place in the
// list given to Strip, not on the order here.
enum class Glyph { Home, Halt, LoopReverse, Reverse, Forward, ForwardLoop, Cycle, Repeat };

// A right- or left-pointing triangle in the cell.
QPolygonF Arrow(int x, bool right, double top = 3.0, double bottom = 12.0)
{
    // Puts the tip halfway down: 7.5 for the default 3 to 12, and 11 for the small loop arrow from
    // 8 to 14.
    const double mid = (top + bottom) / 2.0;
    if (right)
        return QPolygonF({QPointF(x + 4, top), QPointF(x + 12, mid), QPointF(x + 4, bottom)});
    return QPolygonF({QPointF(x + 12, top), QPointF(x + 4, mid), QPointF(x + 12, bottom)});
}

// Paints one glyph into its 16-pixel cell, with all coordinates counted from the cell's left edge;
// cell 3 starts at x = 48. Shapes must stay within 16 x 15 pixels, or they spill into the next
// button or off the strip.
void Draw(QPainter& p, int cell, Glyph glyph, const QColor& color)
{
    const int x = cell * 16;
    p.setPen(QPen(color.darker(140), 1));
    p.setBrush(color);
    switch (glyph) {
    case Glyph::Home:
        p.drawPolygon(QPolygonF({QPointF(x + 8, 2), QPointF(x + 14, 8), QPointF(x + 12, 8), QPointF(x + 12, 13),
                                 QPointF(x + 4, 13), QPointF(x + 4, 8), QPointF(x + 2, 8)}));
        break;
    case Glyph::Halt:
        p.drawRect(x + 3, 3, 9, 9);
        break;
    case Glyph::Reverse:
        p.drawPolygon(Arrow(x, false));
        break;
    case Glyph::Forward:
        p.drawPolygon(Arrow(x, true));
        break;
    case Glyph::LoopReverse:
    case Glyph::ForwardLoop:
    case Glyph::Repeat: {
        // LoopReverse alone points left, so ForwardLoop and Repeat give the same picture.
        const bool right = glyph != Glyph::LoopReverse;
        p.setBrush(Qt::NoBrush);
        // Qt counts angles in sixteenths of a degree, counterclockwise from three o'clock. The arc
        // runs from 30 to 330 degrees and leaves a gap of 60 degrees on the right.
        p.drawArc(x + 3, 2, 10, 10, 30 * 16, 300 * 16);
        p.setBrush(color);
        p.drawPolygon(Arrow(x, right, 8.0, 14.0));
        break;
    }
    case Glyph::Cycle:
        // The tips lie at 1 and 15 and the bases at 6 and 10, so the two triangles point away from
        // each other with 4 pixels between them.
        p.drawPolygon(QPolygonF({QPointF(x + 1, 7.5), QPointF(x + 6, 3), QPointF(x + 6, 12)}));
        p.drawPolygon(QPolygonF({QPointF(x + 15, 7.5), QPointF(x + 10, 3), QPointF(x + 10, 12)}));
        break;
    }
}

// One image strip of the glyphs; greyed for the disabled strip.
QImage Strip(std::initializer_list<Glyph> glyphs, int state)
{
    // Seven glyphs give a strip of 112 x 15 pixels. RGB32 carries no alpha, which is why the
    // background has to be marked by a colour.
    QImage image(16 * static_cast<int>(glyphs.size()), 15, QImage::Format_RGB32);
    // The toolbar images take this grey as transparent.
    image.fill(QColor(192, 192, 192));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    int cell = 0;
    for (Glyph glyph : glyphs) {
        QColor color = glyph == Glyph::Halt   ? QColor(200, 30, 30)
                       : glyph == Glyph::Home ? QColor(60, 110, 200)
                                              : QColor(30, 150, 60);
        // State 1 is the hot strip, state 2 the disabled one; any other value keeps the plain
        // colours.
        if (state == 1)
            color = color.lighter(130);
        // One grey replaces all glyph colours. It must differ from the background's 192, or the
        // shapes would turn transparent as well; Draw darkens it to about 121 for the outline.
        if (state == 2)
            color = QColor(170, 170, 170);
        Draw(p, cell++, glyph, color);
    }
    return image;
}

}  // namespace

// Fills two registries: dialogs, texts and images go to CResourceTable, the toolbar templates to
// CFrameResources. Call it before a pane or toolbar is created from these ids.
void RegisterMotionPanelResources()
{
    // The guard also keeps the nine strips from being drawn again on later calls.
    static const bool registered = [] {
        CResourceTable& table = CResourceTable::Instance();
        table.AddDialog(kIndexExec);
        table.AddDialog(kJogExec);
        table.AddDialog(kDynOpExec);
        table.AddDialog(kStatus);
        table.AddDialog(kPvtExec);
        table.AddDialog(kJogEdit);
        table.AddStrings(kCommandStrings);
        CFrameResources::Instance().AddToolBar(kMotionExecBar);
        CFrameResources::Instance().AddToolBar(kJogExecBar);
        // Each list is a std::initializer_list whose elements live as long as the variable, so it
        // can be passed to Strip three times.
        const auto motion = {Glyph::Home,    Glyph::Halt,        Glyph::LoopReverse, Glyph::Reverse,
                             Glyph::Forward, Glyph::ForwardLoop, Glyph::Cycle};
        const auto jog = {Glyph::Home, Glyph::Halt, Glyph::Reverse, Glyph::Forward};
        const auto pvt = {Glyph::Home, Glyph::Halt, Glyph::Forward, Glyph::Repeat};
        // Image ids reuse dialog numbers (845, 848, 849 and 850), so a number has a meaning only
        // together with its resource kind. The ids of the three states follow no fixed step, 848,
        // 847 and 845 here, so each is named.
        table.AddImage(IDB_MOTION_EXEC, Strip(motion, 0));
        table.AddImage(IDB_MOTION_EXEC_HOT, Strip(motion, 1));
        table.AddImage(IDB_MOTION_EXEC_DISABLED, Strip(motion, 2));
        table.AddImage(IDB_JOG_EXEC, Strip(jog, 0));
        table.AddImage(IDB_JOG_EXEC_HOT, Strip(jog, 1));
        table.AddImage(IDB_JOG_EXEC_DISABLED, Strip(jog, 2));
        table.AddImage(IDB_PVT_EXEC, Strip(pvt, 0));
        table.AddImage(IDB_PVT_EXEC_HOT, Strip(pvt, 1));
        table.AddImage(IDB_PVT_EXEC_DISABLED, Strip(pvt, 2));
        return true;
    }();
    (void)registered;
}

}  // namespace kv_resources
