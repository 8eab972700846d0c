// Dialog 803: the sequence editor.

#include "app/resources/SeqConfigResources.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include "app/resources/PdoMappingResources.h"

namespace kv_resources {

namespace {
namespace seq_config_dialog {

constexpr DWORD kCombo = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;

constexpr DlgControl kSeqConfigControls[] = {
    dlg::GROUPBOX("Functions", IDC_SEQ_FUNCTIONS_GROUP, 4, 4, 100, 200),
    dlg::CONTROL("", IDC_SEQ_PALETTE, CtlKind::Tree,
                 TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 8, 14,
                 92, 186),
    dlg::GROUPBOX("I/O Assignments", IDC_SEQ_IO_GROUP, 4, 208, 100, 170),
    dlg::CONTROL("", IDC_SEQ_IO_TREE, CtlKind::Tree, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | WS_BORDER, 8,
                 218, 92, 156),
    dlg::LTEXT("Page:", IDC_SEQ_PAGE_LABEL, 110, 6, 22, 8, NOT_WS_VISIBLE),
    dlg::COMBOBOX(IDC_SEQ_PAGE, 134, 4, 50, 80, kCombo | WS_DISABLED | NOT_WS_VISIBLE),
    dlg::LTEXT("Seq ID:", IDC_SEQ_ID_LABEL, 110, 22, 26, 8),
    dlg::COMBOBOX(IDC_SEQ_ID, 138, 20, 90, 160, kCombo),
    dlg::LTEXT("Name:", IDC_SEQ_NAME_LABEL, 234, 22, 22, 8),
    dlg::EDITTEXT(IDC_SEQ_NAME, 258, 20, 90, 12, ES_AUTOHSCROLL | WS_TABSTOP),
    dlg::LTEXT("Storage Used:", IDC_SEQ_USED_LABEL, 110, 38, 48, 8),
    dlg::EDITTEXT(IDC_SEQ_USED, 160, 36, 30, 12, ES_READONLY | ES_RIGHT),
    dlg::PUSHBUTTON("Single-Step", IDC_SEQ_SINGLE_STEP, 206, 36, 46, 14),
    dlg::PUSHBUTTON("Stop", IDC_SEQ_STOP, 256, 36, 40, 14),
    dlg::PUSHBUTTON("Run", IDC_SEQ_RUN, 300, 36, 40, 14),
    dlg::CONTROL("", IDC_SEQ_STEPS, CtlKind::ListView,
                 LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 110, 54, 238, 304),
    dlg::PUSHBUTTON("", IDC_SEQ_UP, 110, 361, 20, 17, BS_OWNERDRAW | WS_TABSTOP),
    dlg::PUSHBUTTON("", IDC_SEQ_DOWN, 134, 361, 20, 17, BS_OWNERDRAW | WS_TABSTOP),
    dlg::PUSHBUTTON("", IDC_SEQ_DELETE, 158, 361, 20, 17, BS_OWNERDRAW | WS_TABSTOP),
    dlg::PUSHBUTTON("", IDC_SEQ_NEXT_INVALID, 328, 361, 20, 17, BS_OWNERDRAW | WS_TABSTOP),
    dlg::LTEXT("", IDC_SEQ_PANE_PLACE, 354, 4, 194, 374, NOT_WS_VISIBLE),
};

constexpr DlgTemplate kSeqConfig{IDD_SEQ_CONFIG, "", 0, 0, 552, 382, WS_CHILD, "MS Shell Dlg", 8, kSeqConfigControls};

QImage Ground(int width, int height, const QColor& colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The step list's four cells: a grey-blue step block, a red cross for an
// invalid step, a red disc for a breakpoint, a green arrow for the step
// being executed. Drawn without smoothing so that no edge pixel mixes with
// the magenta mask.
QImage StepImages()
{
    QImage image = Ground(64, 16, QColor(255, 0, 255));
    QPainter p(&image);
    // 0: a step.
    p.setPen(QColor(60, 80, 120));
    p.setBrush(QColor(170, 190, 225));
    p.drawRect(3, 3, 9, 9);
    // 1: invalid.
    p.setPen(QPen(QColor(200, 20, 20), 2));
    p.drawLine(16 + 4, 4, 16 + 11, 11);
    p.drawLine(16 + 11, 4, 16 + 4, 11);
    // 2: a breakpoint.
    p.setPen(QColor(130, 0, 0));
    p.setBrush(QColor(220, 30, 30));
    p.drawEllipse(32 + 3, 3, 9, 9);
    // 3: executing.
    p.setPen(QColor(0, 100, 0));
    p.setBrush(QColor(40, 180, 40));
    const QPoint arrow[7] = {{48 + 2, 5},  {48 + 8, 5},  {48 + 8, 2}, {48 + 14, 8},
                             {48 + 8, 14}, {48 + 8, 11}, {48 + 2, 11}};
    p.drawPolygon(arrow, 7);
    return image;
}

// The header's two cells: a triangle up and one down.
QImage HeaderImages()
{
    QImage image = Ground(24, 12, QColor(255, 0, 255));
    QPainter p(&image);
    p.setPen(QColor(90, 90, 90));
    p.setBrush(QColor(90, 90, 90));
    const QPoint up[3] = {{6, 3}, {10, 8}, {2, 8}};
    const QPoint down[3] = {{12 + 6, 8}, {12 + 10, 3}, {12 + 2, 3}};
    p.drawPolygon(up, 3);
    p.drawPolygon(down, 3);
    return image;
}

// The next-invalid button: a red cross with an arrow to the right; grey
// when disabled. On white, which the button shows in its face colour.
QImage NextInvalid(bool enabled)
{
    QImage image = Ground(16, 16, Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor cross = enabled ? QColor(200, 20, 20) : QColor(160, 160, 160);
    const QColor arrow = enabled ? QColor(20, 60, 160) : QColor(160, 160, 160);
    p.setPen(QPen(cross, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(2, 3), QPointF(8, 9));
    p.drawLine(QPointF(8, 3), QPointF(2, 9));
    p.setPen(Qt::NoPen);
    p.setBrush(arrow);
    QPolygonF head;
    head << QPointF(15, 11.5) << QPointF(10, 7.5) << QPointF(10, 15.5);
    p.drawPolygon(head);
    p.fillRect(QRectF(4, 10, 6.5, 3), arrow);
    return image;
}

}  // namespace seq_config_dialog
}  // namespace

void EnsureSeqConfigResources()
{
    static const bool registered = [] {
        CResourceTable& table = CResourceTable::Instance();
        table.AddDialog(seq_config_dialog::kSeqConfig);
        table.AddImage(IDB_SEQ_STEP_IMAGES, seq_config_dialog::StepImages());
        table.AddImage(IDB_SEQ_HEADER_IMAGES, seq_config_dialog::HeaderImages());
        table.AddImage(IDB_SEQ_NEXT_INVALID, seq_config_dialog::NextInvalid(true));
        table.AddImage(IDB_SEQ_NEXT_INVALID_DISABLED, seq_config_dialog::NextInvalid(false));
        // The move and delete bitmaps and the hand cursor are shared.
        if (table.FindImage(IDB_MOVE_UP).isNull())
            RegisterPdoMappingResources();
        return true;
    }();
    (void)registered;
}

}  // namespace kv_resources
