#pragma once

// The current-loop editors by loop and tuning method. Apart from
// CurrentLoopEditor so that the base never sees its derived editors.

#include <map>
#include <memory>
#include <string>

#include "app/loops/CurrentLoopEditor.h"

// A new editor of the loop (0 torque, 1 flux) in the method's form (0 Kp and
// Ki, 1 gain and motor pole), on the application's adapter and transfer
// manager; null for any other loop or method.
std::unique_ptr<CurrentLoopEditor> CreateCurrentLoopEditor(int loop, int method);
// Calculates the loop's gains from the motor and power-stage data, always in
// the Kp and Ki form, and writes them; false when a gain was refused or not
// written (the first may already be written), and for another loop. A
// missing server or a failed server call passes on as the program's COM
// error exception. `changed`, when given, tells whether Kp or Ki now differs
// from what the loop held before, whatever the result.
bool RunGainCalculation(int loop, bool* changed = nullptr);
// The tuning methods by value: 0 "Kp and Ki", 1 "Kp & Mtr Pole".
void FillTuningMethods(std::map<int, std::string>& methods);
