// Dialog 803: the sequence editor.

#include "app/resources/SeqConfigResources.h"

namespace kv_resources {

namespace {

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
    dlg::PUSHBUTTON("Up", IDC_SEQ_UP, 110, 362, 30, 14),
    dlg::PUSHBUTTON("Down", IDC_SEQ_DOWN, 144, 362, 30, 14),
    dlg::PUSHBUTTON("Delete", IDC_SEQ_DELETE, 178, 362, 34, 14),
    dlg::PUSHBUTTON("Next Invalid", IDC_SEQ_NEXT_INVALID, 298, 362, 50, 14),
    dlg::LTEXT("", IDC_SEQ_PANE_PLACE, 354, 4, 194, 374, NOT_WS_VISIBLE),
};

constexpr DlgTemplate kSeqConfig{IDD_SEQ_CONFIG, "", 0, 0, 552, 382, WS_CHILD, "MS Shell Dlg", 8, kSeqConfigControls};

}  // namespace

void EnsureSeqConfigResources()
{
    static const bool registered = [] {
        CResourceTable::Instance().AddDialog(kSeqConfig);
        return true;
    }();
    (void)registered;
}

}  // namespace kv_resources
