#pragma once

// The save of accepted auto-commutation results: the commutation words, the
// hall table, the encoder polarity per loop, the synchronisation angles, the
// resolution and the feedback selection go into the drive in a fixed order,
// the record goes back to the server, the user is offered the store to
// non-volatile memory, and the rest of the program is brought up to date.
//
// It needs no window: the results page reads its controls into the inputs
// and, after a completed save, runs phase detection and clears its pending
// changes itself.
//
// User-interface thread. The server is reached through the editing
// services, the store, the caption bar and the other pages through the
// motor services.

#include <string>

#include "app/motor/AutoCommutationData.h"

class CMotorDataObject;
class CMotorFeedbackObject;
class CView;
class CWnd;

namespace qvx_motor {

struct AutoCommSaveInputs {
    // The AutoComm boxes: encoder, index and halls.
    bool encoderTicked = false;
    bool indexTicked = false;
    bool hallsTicked = false;
    // The proposed resolution as edited.
    std::string resolutionText;
    // The polarity combo's selection: 0 "Inverted", 1 "Standard" (-1 none:
    // the present direction stays).
    int polaritySelection = 0;
    // The hall phasing combo's text ("Other", "60", "120").
    std::string hallPhasingText;
    // The item data of the type and sync combos' selections.
    int type = 0;
    int sync = 0;
    // The present "Motor_Type" word.
    int presentMotorType = 0;
    // The page's record (216 bytes), handed to the server as it stands.
    AutoCommutationData record{};
    int numberOfIndices = 0;
    int optionCode = 0;
    bool optionCode2Or3 = false;
    // "Motor_Feedback_Device" is 4.
    bool resolver = false;
    // The page's objects (not owned); the feedback object must have its motor.
    CMotorFeedbackObject* feedback = nullptr;
    CMotorDataObject* motor = nullptr;
    // The wiring check's outputs: offset angle in electrical degrees and
    // direction flag.
    double wiringOffsetAngle = 0.0;
    int wiringDirection = 0;
    // The page: owner of the refusal's message box and the hint of the
    // other pages' update (either may be null).
    CWnd* owner = nullptr;
    CView* view = nullptr;
};

inline constexpr char kLoopFeedbackNeedsEncoder[] =
    "Cannot save these results: The motor encoder is required by Loop Feedback.";

inline constexpr char kResolutionNotWhole[] = "Please enter a valid number.";

// Writes the results. False, with nothing written, when the results drop
// the motor encoder while a loop feedback source uses it, or when the
// proposed resolution (unless the feedback is a resolver) is not a whole
// number in its field's range (after the message box); true when every step ran, the store declined included. A failed
// server call raises _com_error and ends the save where it stands: what was
// written stays written, and the caller reports it and stays pending.
bool SaveAutoCommResults(const AutoCommSaveInputs& inputs);

}  // namespace qvx_motor
