#pragma once
// The resources of the control-loop pages: the waveform generator page (162)
// and the two refusals shared by every window that changes the drive's mode
// while a homing or phase-detection routine runs (275, 61456).
// RegisterLoopsResources puts them into the resource table.

#include <span>

#include "platform/ui/ResourceTable.h"

namespace kv_resources {

constexpr UINT IDD_WAVEFORM_GENERATOR = 162;
constexpr int IDC_WAVEFORM_ENABLED = 3285;
constexpr int IDC_WAVEFORM_TYPE = 3269;
constexpr int IDC_WAVEFORM_TARGET = 3270;
constexpr int IDC_WAVEFORM_FREQUENCY = 1737;
constexpr int IDC_WAVEFORM_AMPLITUDE = 1739;
constexpr int IDC_WAVEFORM_ZERO_AMPLITUDE = 2008;
constexpr int IDC_WAVEFORM_AMPLITUDE_UNIT = 1732;
constexpr int IDC_WAVEFORM_OFFSET = 1741;
constexpr int IDC_WAVEFORM_OFFSET_BUTTON = 1004;
constexpr int IDC_WAVEFORM_OFFSET_UNIT = 1743;
constexpr int IDC_WAVEFORM_SYMMETRY = 1740;

constexpr UINT IDS_HOMING_ASSERTED = 275;
constexpr UINT IDS_PHASE_DETECT_ASSERTED = 61456;

const DlgTemplate& WaveformGeneratorTemplate();
std::span<const StringEntry> LoopsStrings();

void RegisterLoopsResources();
// The same, once per process (the pages' constructors call it).
void EnsureLoopsResources();

}  // namespace kv_resources
