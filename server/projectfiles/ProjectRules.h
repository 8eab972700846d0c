#pragma once

// The cross-parameter rules of a text project: the header consistency
// check, the project validation run after reading, and the corrections
// applied before writing. A rule group appends one line per broken rule to
// the message text, puts its section header in front of its own lines, and
// answers 1 when it appended nothing, 0 otherwise; a broken rule never
// stops the group. Before a save, the corrections overwrite the values of
// a broken rule with fixed or derived ones, as far as they reach.

#include <cstdint>
#include <string>

#include "server/projectfiles/KdfProjectStore.h"

// Compares the header's ratings and names with the power and control board
// blocks; appends one message per difference. 1 when it appended nothing.
int32_t ValidateDriveConfigurationSection(IKdfProjectStore& store, const KdfProjectHeader& header,
                                          std::string& messages);
// Runs the rule groups below in their order, whatever the earlier groups
// found, then puts a "Baud Rate" of 0 to 50. True when it appended nothing.
int32_t ValidateProject(IKdfProjectStore& store, std::string& messages);

int32_t ValidateCurrentSection(IKdfProjectStore& store, std::string& messages);
int32_t ValidateVelocitySection(IKdfProjectStore& store, std::string& messages);
int32_t ValidatePositionSection(IKdfProjectStore& store, std::string& messages);
int32_t ValidateVoltageSection(IKdfProjectStore& store, std::string& messages);
int32_t ValidateDriveParametersSection(IKdfProjectStore& store, std::string& messages);
// Also puts a Motor_Commutation_Type above 5 to 0.
int32_t ValidateUnits(IKdfProjectStore& store, std::string& messages);
int32_t ValidateMotorParametersSection(IKdfProjectStore& store, std::string& messages);
int32_t ValidateControlLoopsConfiguration(IKdfProjectStore& store, std::string& messages);
int32_t ValidateCommandProfilerSection(IKdfProjectStore& store, std::string& messages);
int32_t ValidateCommutation(IKdfProjectStore& store, std::string& messages);
int32_t ValidateAnalogOutputSources(IKdfProjectStore& store, std::string& messages);
int32_t ValidateScopeSelectors(IKdfProjectStore& store, std::string& messages);
// Runs the rule groups in the order of their corrections, each correction
// right after its group when the group found a broken rule, under the
// store's value lock. Reports nothing.
void CorrectProjectValues(IKdfProjectStore& store);
// Replace source codes that are invalid, name a missing analog input or
// close a loop with fixed defaults (in the stored members, whatever the
// layout).
void CorrectControlLoopsConfiguration(IKdfProjectStore& store);
// The corrections of single groups; each runs only after its group found a
// broken rule.
void CorrectVoltageSection(IKdfProjectStore& store);
void CorrectVelocitySection(IKdfProjectStore& store);
// Leaves the rated rotor base speed when the motor has no pole pairs.
void CorrectCurrentSection(IKdfProjectStore& store);
void CorrectPositionSection(IKdfProjectStore& store);
void CorrectDriveParametersSection(IKdfProjectStore& store);
void CorrectMotorParametersSection(IKdfProjectStore& store);
void CorrectCommandProfilerSection(IKdfProjectStore& store);
void CorrectAnalogOutputSources(IKdfProjectStore& store);
void CorrectScopeSelectors(IKdfProjectStore& store);
// Puts a Motor_Commutation_Type above 5 to 0, and a unit index beyond its
// table to the table's first unit.
void CorrectUnits(IKdfProjectStore& store);
// Replaces a hall table that fails with a fixed one, and an invalid motor
// type or commutation mode combination with fixed values.
void CorrectCommutation(IKdfProjectStore& store);
