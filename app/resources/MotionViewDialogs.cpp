// Dialogs 102 (index edit), 131 (move configuration) and 851 (motion-engine
// start-up).

#include "app/resources/MotionViewResources.h"

namespace kv_resources {

namespace {
namespace motion_view_dialogs {

constexpr DWORD kCombo = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
// WS_GROUP opens a new group that lasts until the next control with that style. The first radio
// button of a pair carries it and the second does not, so the two exclude each other; on a check
// box it ends the radio group before it.
constexpr DWORD kRadioGroup = WS_GROUP | WS_TABSTOP;

// The hidden texts reserve room for panes 846 (150 x 120) and 847 (150 x 72). The first ends at
// 102 + 120 = 222 and the second starts at 226.
constexpr DlgControl kIndexEditControls[] = {
    dlg::GROUPBOX("Identification", IDC_IE_GROUP, 0, 0, 160, 98),
    dlg::LTEXT("Motion:", IDC_IE_MOTION_LABEL, 6, 14, 36, 8),
    dlg::COMBOBOX(IDC_IE_MOTION, 44, 12, 70, 120, kCombo),
    dlg::LTEXT("Type:", IDC_IE_TYPE_LABEL, 6, 30, 36, 8),
    dlg::COMBOBOX(IDC_IE_TYPE, 44, 28, 70, 60, kCombo),
    dlg::LTEXT("Name:", IDC_IE_NAME_LABEL, 6, 46, 36, 8),
    dlg::EDITTEXT(IDC_IE_NAME, 44, 44, 110, 12, ES_AUTOHSCROLL | WS_TABSTOP),
    dlg::LTEXT("Comment:", IDC_IE_COMMENT_LABEL, 6, 62, 36, 8),
    dlg::EDITTEXT(IDC_IE_COMMENT, 44, 60, 110, 34, ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP),
    dlg::LTEXT("", IDC_IE_MOVE_PLACE, 0, 102, 150, 120, NOT_WS_VISIBLE),
    dlg::LTEXT("", IDC_IE_REG_PLACE, 0, 226, 150, 72, NOT_WS_VISIBLE),
};

// The lower placeholder ends at 226 + 72 = 298, just inside the 300 units.
constexpr DlgTemplate kIndexEdit{IDD_INDEX_EDIT, "", 0, 0, 162, 300, WS_CHILD, "MS Shell Dlg", 8, kIndexEditControls};

// The placeholders have the sizes of dialogs 102 and 132. A change to either size has to be
// repeated here.
constexpr DlgControl kMoveConfigControls[] = {
    dlg::LTEXT("", IDC_MCV_EDIT_PLACE, 4, 4, 162, 300, NOT_WS_VISIBLE),
    dlg::LTEXT("", IDC_MCV_CALCS_PLACE, 172, 4, 470, 158, NOT_WS_VISIBLE),
};

// Width is 172 + 470 plus a margin of 4, height is 4 + 300 plus 4.
constexpr DlgTemplate kMoveConfig{IDD_MOVE_CONFIG,    "", 0, 0, 646, 308, WS_CHILD, "MS Shell Dlg", 8,
                                  kMoveConfigControls};

// The rotary controls are siblings of their group box, not its children. Enabling the box alone
// leaves the others greyed, so each of the five needs its own call.
constexpr DlgControl kStartupControls[] = {
    dlg::GROUPBOX("Default Mode", IDC_MES_MODE_GROUP, 7, 7, 200, 78),
    dlg::AUTORADIOBUTTON("Indexer", IDC_MES_INDEXER, 14, 20, 80, 10, kRadioGroup),
    dlg::AUTORADIOBUTTON("Sequencer", IDC_MES_SEQUENCER, 14, 33, 80, 10),
    dlg::AUTOCHECKBOX("Execute Sequence on First Enable", IDC_MES_FIRST_ENABLE, 26, 47, 170, 10, kRadioGroup),
    dlg::LTEXT("Sequence to Execute:", IDC_MES_SEQUENCE_LABEL, 26, 63, 74, 8),
    dlg::COMBOBOX(IDC_MES_SEQUENCE, 102, 61, 96, 120, kCombo),
    dlg::GROUPBOX("Motion Select Source", IDC_MES_SOURCE_GROUP, 7, 91, 200, 42),
    dlg::AUTORADIOBUTTON("Digital Inputs", IDC_MES_DIGITAL_INPUTS, 14, 104, 120, 10, kRadioGroup),
    dlg::AUTORADIOBUTTON("Network Interface", IDC_MES_NETWORK, 14, 117, 120, 10),
    dlg::GROUPBOX("Rotary Axis Setup", IDC_MES_ROTARY_GROUP, 7, 139, 200, 44, WS_DISABLED),
    dlg::AUTOCHECKBOX("Enable Rotary Axis", IDC_MES_ROTARY, 14, 152, 120, 10, kRadioGroup | WS_DISABLED),
    dlg::LTEXT("Rollover:", IDC_MES_ROLLOVER_LABEL, 26, 167, 36, 8, WS_DISABLED),
    dlg::EDITTEXT(IDC_MES_ROLLOVER, 64, 165, 60, 12, ES_AUTOHSCROLL | WS_TABSTOP | WS_DISABLED),
    dlg::LTEXT("Degrees", IDC_MES_ROLLOVER_UNIT, 128, 167, 40, 8, WS_DISABLED),
};

constexpr DlgTemplate kStartup{IDD_MOTION_ENGINE_STARTUP, "", 0, 0, 214, 190, WS_CHILD, "MS Shell Dlg", 8,
                               kStartupControls};

}  // namespace motion_view_dialogs
}  // namespace

// Adds only the outer dialogs. The panes that go into the placeholders, 846, 847 and 132, come
// from RegisterMotionResources, so a view that embeds them by id needs both calls.
void EnsureMotionViewResources()
{
    // Runs the lambda on the first call; later calls find the static set and return.
    static const bool registered = [] {
        CResourceTable& table = CResourceTable::Instance();
        table.AddDialog(motion_view_dialogs::kIndexEdit);
        table.AddDialog(motion_view_dialogs::kMoveConfig);
        table.AddDialog(motion_view_dialogs::kStartup);
        return true;
    }();
    (void)registered;
}

}  // namespace kv_resources
