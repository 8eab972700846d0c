// Dialog 485 (the auxiliary encoder's set-up pane, 163 x 64, a group box
// filling it), form 363 (the Encoder Out page) and dialog 179 (the resolver
// pane of the Motor page).

#include "app/resources/MotorFeedbackResources.h"

namespace kv_resources {

namespace {

// The resolution takes an edit and a unit list side by side; the list ends at 104 + 55 = 159, just
// inside the frame. The type and unit lists start without items and have to be filled. Index is
// aligned with the controls at x = 50, not with the captions.
constexpr DlgControl kAuxControls[] = {
    dlg::GROUPBOX("", IDC_STATIC, 0, 0, 163, 64),
    dlg::LTEXT("Type:", IDC_AUX_TYPE_LABEL, 8, 12, 40, 8),
    dlg::COMBOBOX(IDC_AUX_TYPE, 50, 10, 70, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
    dlg::LTEXT("Resolution:", IDC_AUX_RESOLUTION_LABEL, 8, 29, 40, 8),
    dlg::EDITTEXT(IDC_AUX_RESOLUTION, 50, 27, 50, 12, ES_AUTOHSCROLL | WS_TABSTOP),
    dlg::COMBOBOX(IDC_AUX_UNIT, 104, 27, 55, 80, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
    dlg::AUTOCHECKBOX("Index", IDC_AUX_INDEX, 50, 46, 50, 10, WS_TABSTOP),
};
// The size is repeated in the group box above, so both have to change together.
constexpr DlgTemplate kAux{IDD_MOTOR_AUX_FEEDBACK, "", 0, 0, 163, 64, WS_CHILD, "MS Shell Dlg", 8, kAuxControls};

// Position and period each come as an editable request with a read-only actual value below it, in
// the same column. The position is in drive counts and the period in emulated counts, so the two
// cannot be compared directly. The two encoder modes form one radio group, started by WS_GROUP.
constexpr DlgControl kEncoderOutControls[] = {
    dlg::GROUPBOX("Encoder Out", IDC_EO_GROUP, 7, 7, 218, 139),
    dlg::AUTORADIOBUTTON("Buffered Encoder", IDC_EO_BUFFERED, 16, 20, 80, 10, WS_GROUP | WS_TABSTOP),
    dlg::AUTORADIOBUTTON("Emulated Encoder", IDC_EO_EMULATED, 104, 20, 80, 10),
    dlg::LTEXT("Divide Amount:", IDC_STATIC, 16, 40, 90, 8),
    dlg::COMBOBOX(IDC_EO_DIVIDE, 110, 38, 50, 80, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
    dlg::LTEXT("Emulated Index Position:", IDC_STATIC, 16, 58, 90, 8),
    dlg::EDITTEXT(IDC_EO_INDEX_POSITION, 110, 56, 50, 12, ES_AUTOHSCROLL | WS_TABSTOP),
    dlg::LTEXT("Drive Counts", IDC_STATIC, 164, 58, 46, 8),
    dlg::LTEXT("Actual Index Position:", IDC_STATIC, 16, 74, 90, 8),
    dlg::EDITTEXT(IDC_EO_ACTUAL_POSITION, 110, 72, 50, 12, ES_AUTOHSCROLL | ES_READONLY),
    dlg::LTEXT("Drive Counts", IDC_STATIC, 164, 74, 46, 8),
    dlg::AUTOCHECKBOX("Multiple Indices", IDC_EO_MULTIPLE, 16, 92, 90, 10, WS_TABSTOP),
    dlg::LTEXT("Emulated Index Period:", IDC_STATIC, 16, 110, 90, 8),
    dlg::EDITTEXT(IDC_EO_INDEX_PERIOD, 110, 108, 50, 12, ES_AUTOHSCROLL | WS_TABSTOP),
    dlg::LTEXT("Emulated Counts", IDC_STATIC, 164, 110, 54, 8),
    dlg::LTEXT("Actual Index Period:", IDC_STATIC, 16, 126, 90, 8),
    dlg::EDITTEXT(IDC_EO_ACTUAL_PERIOD, 110, 124, 50, 12, ES_AUTOHSCROLL | ES_READONLY),
    dlg::LTEXT("Emulated Counts", IDC_STATIC, 164, 126, 54, 8),
};
// The frame ends at 225 and 146, which leaves a margin of 7 on each side.
constexpr DlgTemplate kEncoderOut{IDD_ENCODER_OUT,    "", 0, 0, 232, 153, WS_CHILD, "MS Shell Dlg", 8,
                                  kEncoderOutControls};

// The polarity list brings its items along, separated by a line break and without a sort style, so
// Inverted is index 0 and Standard index 1; code that uses the index depends on this order.
// Carrier, amplitude and ratio are empty texts with ids, to be filled in as display only.
constexpr DlgControl kResolverControls[] = {
    dlg::LTEXT("Feedback Type:", IDC_STATIC, 4, 6, 70, 8),
    dlg::LTEXT("Resolver", IDC_STATIC, 80, 6, 70, 8),
    dlg::LTEXT("Polarity:", IDC_STATIC, 4, 22, 70, 8),
    dlg::COMBOBOX_ITEMS(IDC_RES_POLARITY, 80, 20, 76, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP,
                        "Inverted\nStandard"),
    dlg::LTEXT("Resolution:", IDC_STATIC, 4, 38, 70, 8),
    dlg::COMBOBOX(IDC_RES_RESOLUTION, 80, 36, 76, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
    dlg::LTEXT("Carrier Frequency:", IDC_STATIC, 4, 54, 74, 8),
    dlg::LTEXT("", IDC_RES_CARRIER, 80, 54, 76, 8),
    dlg::LTEXT("Amplitude:", IDC_STATIC, 4, 66, 74, 8),
    dlg::LTEXT("", IDC_RES_AMPLITUDE, 80, 66, 76, 8),
    dlg::LTEXT("Transformation Ratio:", IDC_STATIC, 4, 78, 74, 8),
    dlg::LTEXT("", IDC_RES_RATIO, 80, 78, 76, 8),
    dlg::AUTOCHECKBOX("Multi-speed", IDC_RES_MULTI_SPEED, 4, 94, 70, 10, WS_TABSTOP),
    dlg::EDITTEXT(IDC_RES_CYCLES, 80, 93, 40, 12, ES_AUTOHSCROLL | WS_TABSTOP),
    dlg::LTEXT("Cycles/rev", IDC_STATIC, 124, 95, 36, 8),
};
constexpr DlgTemplate kResolver{IDD_MOTOR_RESOLVER, "", 0, 0, 163, 112, WS_CHILD, "MS Shell Dlg", 8, kResolverControls};

}  // namespace

// This set has its own marker, so it is registered independently of EnsureMotorResources.
void EnsureMotorFeedbackResources()
{
    CResourceTable& table = CResourceTable::Instance();
    // One id stands for all three templates, which are added together below.
    if (table.FindDialog(IDD_MOTOR_AUX_FEEDBACK) != nullptr)
        return;
    // As the tested template, this one must stay in the list, or each call would add the others
    // again.
    table.AddDialog(kAux);
    table.AddDialog(kEncoderOut);
    table.AddDialog(kResolver);
}

}  // namespace kv_resources
