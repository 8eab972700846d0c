/*
 * Chooses the concrete motor class by type name and the concrete feedback class by option code,
 * and hands the new object to the caller. Unknown input gives the plain base class, so neither
 * function returns null.
 */
#include "app/motor/MotorObjects.h"

#include "app/motor/ACInductionMotorObject.h"
#include "app/motor/BrushedMotorObject.h"
#include "app/motor/BrushlessMotorObject.h"
#include "app/motor/LinearACInductionMotorObject.h"
#include "app/motor/LinearMotorObject.h"
#include "app/motor/MotorFeedbackDigitalObject.h"
#include "app/motor/MotorFeedbackEEObject.h"
#include "app/motor/MotorFeedbackSEObject.h"
#include "app/motor/MotorFeedbackSE_HObject.h"
#include "app/motor/MotorParameterCodes.h"
#include "app/motor/ServerCalls.h"

std::unique_ptr<CMotorDataObject> CreateMotorDataObject(std::string typeName)
{
    // The server is asked only when no name was given. The names compared below must match
    // exactly, including case and spaces.
    if (typeName.empty())
        typeName = GetMotorTypeName(qvx_motor::GetInt(qvx_motor::kMotorType), qvx_motor::kMotorType);
    if (typeName == "Brush")
        return std::make_unique<CBrushedMotorObject>();
    if (typeName == "Brushless")
        return std::make_unique<CBrushlessMotorObject>();
    if (typeName == "Linear Brushless")
        return std::make_unique<CLinearMotorObject>();
    if (typeName == "AC Induction")
        return std::make_unique<CACInductionMotorObject>();
    if (typeName == "Linear AC Induction")
        return std::make_unique<CLinearACInductionMotorObject>();
    return std::make_unique<CMotorDataObject>();
}

std::unique_ptr<CMotorFeedbackObject> CreateMotorFeedbackObject(int optionCode)
{
    // The code only selects the class; the new object takes its own OptionCode from the server.
    // SetMotor must follow before the object is used.
    switch (optionCode) {
    case 0:
        return std::make_unique<CMotorFeedbackEEObject>();
    case 2:
        return std::make_unique<CMotorFeedbackSEObject>();
    case 3:
        return std::make_unique<CMotorFeedbackSE_HObject>();
    // Both codes share a class, which tells them apart by its OptionCode when it writes the
    // multi-turn bits.
    case 6:
    case 7:
        return std::make_unique<CMotorFeedbackDigitalObject>();
    default:
        return std::make_unique<CMotorFeedbackObject>();
    }
}
