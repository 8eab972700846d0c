// Form 811: the "Loop Feedback" page, the velocity half on the left and the
// position half on the right, each with its source, its polarity and the
// place of its set-up pane below.

#include "app/resources/LoopFeedbackResources.h"

namespace kv_resources {

namespace {

constexpr DlgControl kControls[] = {
    dlg::GROUPBOX("Velocity Feedback Source", IDC_STATIC, 7, 7, 177, 224),
    dlg::COMBOBOX(IDC_LF_VELOCITY_SOURCE, 14, 20, 100, 80, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
    dlg::LTEXT("Polarity:", IDC_LF_VELOCITY_POLARITY_LABEL, 14, 40, 40, 8),
    dlg::COMBOBOX_ITEMS(IDC_LF_VELOCITY_POLARITY, 56, 38, 58, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP,
                        "Inverted\nStandard"),
    dlg::LTEXT("", IDC_LF_VELOCITY_PLACE, 11, 58, 169, 140),
    dlg::GROUPBOX("Position Feedback Source", IDC_STATIC, 189, 7, 177, 224),
    dlg::COMBOBOX(IDC_LF_POSITION_SOURCE, 196, 20, 100, 80, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
    dlg::LTEXT("Polarity:", IDC_LF_POSITION_POLARITY_LABEL, 196, 40, 40, 8),
    dlg::COMBOBOX_ITEMS(IDC_LF_POSITION_POLARITY, 238, 38, 58, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP,
                        "Inverted\nStandard"),
    dlg::LTEXT("", IDC_LF_POSITION_PLACE, 193, 58, 169, 140, NOT_WS_VISIBLE),
};
constexpr DlgTemplate kLoopFeedback{IDD_LOOP_FEEDBACK, "", 0, 0, 373, 238, WS_CHILD, "MS Shell Dlg", 8, kControls};

}  // namespace

void EnsureLoopFeedbackResources()
{
    CResourceTable& table = CResourceTable::Instance();
    if (table.FindDialog(IDD_LOOP_FEEDBACK) != nullptr)
        return;
    table.AddDialog(kLoopFeedback);
}

}  // namespace kv_resources
