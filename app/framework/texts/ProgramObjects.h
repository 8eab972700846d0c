#pragma once

// File-level objects of the program that belong to no window: the fixed
// command sources of the drive model, the wait step's comparison operators,
// the motion engine view's caption and the main frame's baud-rate index.

#include <map>
#include <string>

#include "app/framework/texts/EnumTable.h"
#include "app/model/ControlSource.h"

namespace qvx_drive {

// The fixed command sources (index 0) that the drive model, its transfers and
// the command-source and I/O views compare against and pass by reference.
const ControlSource& NoSource();                    // 0
const ControlSource& AuxiliaryEncoderSource();      // 2
const ControlSource& HallSensorsSource();           // 3
const ControlSource& CurrentSenseSource();          // 5
const ControlSource& MotorFeedbackSource();         // 6
const ControlSource& CommunicationChannelSource();  // 7
const ControlSource& LibraryCommandSource();        // 8
const ControlSource& PwmAndDirectionSource();       // 9
const ControlSource& StepAndDirectionSource();      // 11

}  // namespace qvx_drive

// The wait-for-value step's comparisons.
inline constexpr int CompareOperatorEntryCount = 6;
const EnumTable<CompareOperatorEntryCount>& CompareOperatorEntries();

inline constexpr char MotionEngineSettingsCaption[] = "Motion Engine Settings";

// The main frame's map from a baud-rate text to its index: the text of serial
// baud-rate entry i gives i.
std::map<std::string, int> MakeBaudRateIndexMap();
