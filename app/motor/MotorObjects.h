#pragma once

// Which motor and feedback class the motor data document creates.

#include <memory>
#include <string>

#include "app/motor/MotorDataObject.h"
#include "app/motor/MotorFeedbackObject.h"

// The motor object of a type name; an empty name is first taken from the
// server's Motor_Type. Unknown names (and "No Motor Type Selected") give the
// plain CMotorDataObject.
std::unique_ptr<CMotorDataObject> CreateMotorDataObject(std::string typeName);
// The feedback object of a drive option code (without its motor).
std::unique_ptr<CMotorFeedbackObject> CreateMotorFeedbackObject(int optionCode);
