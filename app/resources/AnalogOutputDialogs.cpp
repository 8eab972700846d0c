// Dialogs 194 (the Analog Outputs view) and 858 (one analog output's pane).

#include "app/resources/AnalogOutputResources.h"

namespace kv_resources {

namespace {

// The two hidden place texts measure 163 x 88, the size of kPane below, so a change to one size
// needs the other changed as well. The "no outputs" text starts at the same point as the first
// place and is hidden too; code has to show it.
constexpr DlgControl kViewControls[] = {
    dlg::GROUPBOX("Analog Output 1", IDC_AO_GROUP_1, 7, 7, 178, 108),
    dlg::LTEXT("Output 1 pane", IDC_AO_PLACE_1, 14, 20, 163, 88, NOT_WS_VISIBLE),
    dlg::GROUPBOX("Analog Output 2", IDC_AO_GROUP_2, 7, 121, 178, 108),
    dlg::LTEXT("Output 2 pane", IDC_AO_PLACE_2, 14, 134, 163, 88, NOT_WS_VISIBLE),
    dlg::LTEXT("No Analog Outputs on this model.", IDC_AO_NONE, 14, 20, 160, 8, NOT_WS_VISIBLE),
};
constexpr DlgTemplate kView{IDD_ANALOG_OUTPUTS_VIEW, "", 0, 0, 192, 236, WS_CHILD, "MS Shell Dlg", 8, kViewControls};

// Unlike the analog input edits, these start enabled.
constexpr DWORD kNumberEdit = ES_AUTOHSCROLL | WS_TABSTOP;

// The scale and scaled units start empty and get their text at run time. IDC_AO_SCALED_VALUE has
// the same number as IDC_AO_PLACE_2 in the view, so look it up in the pane itself.
constexpr DlgControl kPaneControls[] = {
    dlg::LTEXT("Source:", IDC_AO_SOURCE_LABEL, 4, 6, 40, 8),
    dlg::PUSHBUTTON("Signal", IDC_AO_SOURCE_BUTTON, 46, 4, 112, 14, WS_TABSTOP),
    dlg::LTEXT("Scale:", IDC_AO_SCALE_LABEL, 4, 24, 40, 8),
    dlg::EDITTEXT(IDC_AO_SCALE_EDIT, 46, 22, 50, 12, kNumberEdit),
    dlg::LTEXT("", IDC_AO_SCALE_UNITS, 100, 24, 60, 8),
    dlg::LTEXT("Offset:", IDC_AO_OFFSET_LABEL, 4, 40, 40, 8),
    dlg::EDITTEXT(IDC_AO_OFFSET_EDIT, 46, 38, 50, 12, kNumberEdit),
    dlg::LTEXT("V", IDC_AO_OFFSET_UNITS, 100, 40, 60, 8),
    dlg::LTEXT("Output:", IDC_AO_OUTPUT_LABEL, 4, 58, 40, 8),
    dlg::CTEXT("", IDC_AO_OUTPUT_VALUE, 46, 58, 50, 8),
    dlg::LTEXT("V", IDC_AO_OUTPUT_UNITS, 100, 58, 60, 8),
    dlg::LTEXT("Scaled:", IDC_AO_SCALED_LABEL, 4, 74, 40, 8),
    dlg::CTEXT("", IDC_AO_SCALED_VALUE, 46, 74, 50, 8),
    dlg::LTEXT("", IDC_AO_SCALED_UNITS, 100, 74, 60, 8),
};
constexpr DlgTemplate kPane{IDD_ANALOG_OUTPUT_PANE, "", 0, 0, 163, 88, WS_CHILD, "MS Shell Dlg", 8, kPaneControls};

}  // namespace

void EnsureAnalogOutputResources()
{
    CResourceTable& table = CResourceTable::Instance();
    // Finding the view also counts as having the pane, so the two must be added together.
    if (table.FindDialog(IDD_ANALOG_OUTPUTS_VIEW) != nullptr)
        return;
    table.AddDialog(kView);
    table.AddDialog(kPane);
}

}  // namespace kv_resources
