// Dialog 162 (the waveform generator page beside the oscilloscope) and the
// strings 275 and 61456.

#include "app/resources/LoopsResources.h"

namespace kv_resources {

namespace {

// Shared by the four edit fields, so that they start disabled like the lists and the small
// buttons; ES_AUTOHSCROLL lets a value longer than the 50-unit field scroll as it is typed.
constexpr DWORD kDisabledEdit = ES_AUTOHSCROLL | WS_TABSTOP | WS_DISABLED;

// Of the inputs, only the Enabled box starts usable; the others stay disabled until code enables
// them. The type list has no CBS_SORT, so its selection index follows the text order: DC is 0 and
// Sinusoidal is 3. The target list gets no items here.
constexpr DlgControl kWaveformControls[] = {
    dlg::GROUPBOX("Waveform Generator", IDC_STATIC, 4, 2, 128, 128),
    dlg::AUTOCHECKBOX("Enabled", IDC_WAVEFORM_ENABLED, 12, 14, 60, 10, WS_TABSTOP),
    dlg::COMBOBOX_ITEMS(IDC_WAVEFORM_TYPE, 12, 28, 112, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_DISABLED,
                        "DC\nSquare\nTriangle\nSinusoidal"),
    dlg::COMBOBOX(IDC_WAVEFORM_TARGET, 12, 46, 112, 80, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_DISABLED),
    dlg::LTEXT("Freq:", IDC_STATIC, 12, 67, 26, 8),
    dlg::EDITTEXT(IDC_WAVEFORM_FREQUENCY, 40, 65, 50, 12, kDisabledEdit),
    dlg::LTEXT("Hz", IDC_STATIC, 94, 67, 30, 8),
    dlg::LTEXT("Amp:", IDC_STATIC, 12, 83, 26, 8),
    dlg::EDITTEXT(IDC_WAVEFORM_AMPLITUDE, 40, 81, 50, 12, kDisabledEdit),
    dlg::PUSHBUTTON("0", IDC_WAVEFORM_ZERO_AMPLITUDE, 92, 81, 10, 12, WS_TABSTOP | WS_DISABLED),
    dlg::LTEXT("Amps", IDC_WAVEFORM_AMPLITUDE_UNIT, 104, 83, 26, 8),
    dlg::LTEXT("Offset:", IDC_STATIC, 12, 99, 26, 8),
    dlg::EDITTEXT(IDC_WAVEFORM_OFFSET, 40, 97, 50, 12, kDisabledEdit),
    dlg::PUSHBUTTON("=", IDC_WAVEFORM_OFFSET_BUTTON, 92, 97, 10, 12, WS_TABSTOP | WS_DISABLED),
    dlg::LTEXT("Amps", IDC_WAVEFORM_OFFSET_UNIT, 104, 99, 26, 8),
    dlg::LTEXT("Sym:", IDC_STATIC, 12, 115, 26, 8),
    dlg::EDITTEXT(IDC_WAVEFORM_SYMMETRY, 40, 113, 50, 12, kDisabledEdit),
};

// The group box ends at 4 + 128 = 132 across and 2 + 128 = 130 down, so 136 x 134 leaves a margin
// of 4 at the right and the bottom.
constexpr DlgTemplate kWaveformGenerator{IDD_WAVEFORM_GENERATOR, "", 0, 0, 136, 134, WS_CHILD, "MS Shell Dlg", 8,
                                         kWaveformControls};

constexpr StringEntry kStrings[] = {
    {IDS_HOMING_ASSERTED,
     "Cannot make this change while Homing is asserted.  Please allow the routine to finish first."},
    {IDS_PHASE_DETECT_ASSERTED,
     "Cannot make this change while Phase Detect is asserted.  Please allow the routine to finish first."},
};

}  // namespace

const DlgTemplate& WaveformGeneratorTemplate()
{
    return kWaveformGenerator;
}

std::span<const StringEntry> LoopsStrings()
{
    return kStrings;
}

void RegisterLoopsResources()
{
    CResourceTable& table = CResourceTable::Instance();
    table.AddDialog(kWaveformGenerator);
    table.AddStrings(kStrings);
}

void EnsureLoopsResources()
{
    // The initializer of a local static runs once, even when several threads arrive together; if
    // it throws, the next call tries again.
    static const bool registered = [] {
        RegisterLoopsResources();
        return true;
    }();
    (void)registered;
}

}  // namespace kv_resources
