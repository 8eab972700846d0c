#pragma once

// The vocabularies of the drive-configuration side: event actions and
// captions, recovery counts, the fault events with their parameter codes, and
// the choices and captions of the configuration, filter, feedback, capture,
// homing, limit-switch, thermistor and user-units editors and views.

#include <array>
#include <cstdint>
#include <string>

#include "app/framework/texts/EnumTable.h"

// Event action names by action number; the last is empty.
inline constexpr int EventActionNameCount = 18;
inline constexpr std::array<const char*, EventActionNameCount> EventActionNames{
    "No Action",
    "Disable Power Bridge",
    "Disable Positive Direction",
    "Disable Negative Direction",
    "Dynamic Brake",
    "Positive Stop",
    "Negative Stop",
    "Stop",
    "Apply Brake then Disable Bridge",
    "Apply Brake then Dynamic Brake",
    "Apply Brake AND Disable Bridge",
    "Apply Brake AND Dynamic Brake",
    "Phase Detect Fault AND Apply External Brake",
    "Phase Detect Fault",
    "Set Position",
    "Homing Active",
    "Phase Detect",
    "",
};

// The event action editor's actions: 0 to 11 named as above, 12 "Deprecated".
inline constexpr int EventActionEntryCount = 13;
const EnumTable<EventActionEntryCount>& EventActionEntries();

// Captions of the event action editor's fields, by field number.
inline constexpr int EventFieldCaptionCount = 5;
const EnumTable<EventFieldCaptionCount>& EventFieldCaptions();
// The caption of a field; false and an empty text for a field without one.
bool GetEventFieldCaption(int field, std::string& text);

inline constexpr int EventRecoveryEntryCount = 6;
const EnumTable<EventRecoveryEntryCount>& EventRecoveryEntries();

// A fault event with the parameter codes of its action setting (fault
// handler block, class 0x28) and of its retry setting (fault retry block,
// class 0x2B).
struct FaultEvent {
    const char* name;
    int32_t actionCode;
    int32_t retryCode;
};
inline constexpr int FaultEventCount = 38;
extern const std::array<FaultEvent, FaultEventCount> FaultEventTable;

// Drive configuration editor.
inline constexpr int ControlLoopEntryCount = 4;
const EnumTable<ControlLoopEntryCount>& ControlLoopEntries();
// The last entry, "Communication Channel", is not offered under a private label.
inline constexpr int CommandSourceEntryCount = 7;
const EnumTable<CommandSourceEntryCount>& CommandSourceEntries();

// Filters and loops. "Velocity Command " keeps its trailing blank.
inline constexpr int BiquadInputEntryCount = 5;
const EnumTable<BiquadInputEntryCount>& BiquadInputEntries();
inline constexpr char GainCaptionEmpty[] = "";
inline constexpr char IntegralGainCaption[] = "Ki:";
inline constexpr char FrequencyCaption[] = "Hz:";
inline constexpr char CustomFiltersCaption[] = "Custom Filters";
inline constexpr char VelocityFeedbackFiltersCaption[] = "Velocity Feedback Filters";

// Feedback, capture and homing.
inline constexpr int AnalogScaleKindEntryCount = 2;
const EnumTable<AnalogScaleKindEntryCount>& AnalogScaleKindEntries();
inline constexpr char AnalogEditorEmptyText[] = "";
inline constexpr char AnalogOutputEmptyText[] = "";
inline constexpr int AuxFeedbackKindEntryCount = 2;
const EnumTable<AuxFeedbackKindEntryCount>& AuxFeedbackKindEntries();
inline constexpr int AuxFeedbackDirectionEntryCount = 2;
const EnumTable<AuxFeedbackDirectionEntryCount>& AuxFeedbackDirectionEntries();
inline constexpr int CaptureEdgeEntryCount = 3;
const EnumTable<CaptureEdgeEntryCount>& CaptureEdgeEntries();
inline constexpr int CaptureModeEntryCount = 2;
const EnumTable<CaptureModeEntryCount>& CaptureModeEntries();
inline constexpr int FollowingSourceEntryCount = 2;
const EnumTable<FollowingSourceEntryCount>& FollowingSourceEntries();
inline constexpr int HomingEdgeEntryCount = 3;
const EnumTable<HomingEdgeEntryCount>& HomingEdgeEntries();
inline constexpr int HomingDirectionEntryCount = 3;
const EnumTable<HomingDirectionEntryCount>& HomingDirectionEntries();
inline constexpr char ExtendedIoCaption[] = "Extended I/O";

// Programmable limit switches.
inline constexpr char PlsViewCaption[] = "Programmable Limit Switch";
inline constexpr int PlsDirectionEntryCount = 3;
const EnumTable<PlsDirectionEntryCount>& PlsDirectionEntries();
inline constexpr int PlsBaseEntryCount = 2;
const EnumTable<PlsBaseEntryCount>& PlsBaseEntries();
// Entries 1 and 2 start without a text; the limit switch editor names them
// once, after the signals 9 and 8 of the signal catalog.
inline constexpr int PlsModeEntryCount = 3;
EnumTable<PlsModeEntryCount>& PlsModeEntries();
inline constexpr int PlsRolloverEntryCount = 2;
const EnumTable<PlsRolloverEntryCount>& PlsRolloverEntries();

// Thermistor editor of the temperature limits page.
inline constexpr int ThermistorKindEntryCount = 3;
const EnumTable<ThermistorKindEntryCount>& ThermistorKindEntries();
inline constexpr int ThermistorContactEntryCount = 2;
const EnumTable<ThermistorContactEntryCount>& ThermistorContactEntries();

// User units.
inline constexpr int UserUnitsKindEntryCount = 2;
const EnumTable<UserUnitsKindEntryCount>& UserUnitsKindEntries();
inline constexpr char UserUnitsCaption[] = "User Units";
