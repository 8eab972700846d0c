#pragma once

// The field-based editors of one move of the motion program: an index of one
// of the four types or a jog. Panes bind their controls to the field numbers
// of MoveEditor.h; the editors convert between the drive units the move
// holds and the user units shown, quantise every entry to the fixed-point
// format the drive holds it in, refuse entries out of range with a message
// that names both bounds, and mark the motion program modified after every
// accepted change.

#include "app/motion/AbsoluteIndexEditor.h"
#include "app/motion/DynMoveEditor.h"
#include "app/motion/IndexEditor.h"
#include "app/motion/JogEditor.h"
#include "app/motion/MoveEditor.h"
#include "app/motion/RegistrationIndexEditor.h"
#include "app/motion/RelativeIndexEditor.h"
#include "app/motion/RotaryIndexEditor.h"
#include "app/motion/TypedIndexEditor.h"

namespace kv_ii {

class IMoveEditorContext;

// A new editor for the move (owned by the caller), or null for a move no
// editor edits.
std::unique_ptr<MoveEditor> CreateMoveEditor(qvx_drive::Move* move, IMoveEditorContext* context = nullptr);
// "Home", "Index" (count 16, true), "Jog", "Halt"; empty otherwise. Only
// the index kind answers true and a count.
bool GetMoveKindText(int kind, std::string& text, int& count);
// "Absolute", "Relative", "Rotary", "Registration"; false for an empty text.
bool GetIndexTypeText(int type, std::string& text);

}  // namespace kv_ii
