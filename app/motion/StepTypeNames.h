#pragma once

// The names of step categories and kinds that the step palette, the step
// texts and the step editors share, and the display name of a sequence.
// A name getter empties its text and answers false for a code it does not
// name; the flag is the palette's mark of the entry (0 when it has none).

#include <string>

namespace qvx_drive {
class Sequence;
}

namespace kv_ii {

// 0 "Motion" (flag 5), 1 "Sequence" (14), 2 "Setup" (10).
bool GetCategoryName(int category, std::string& text, int* flag = nullptr);
// 1 "Home", 2 "Index".
bool GetMotionKindName(int kind, std::string& text, int* flag = nullptr);
// 6 "Start", 7 "End", 9 "Label", 10 "Jump To", 11 "Wait For" (flag 3),
// 12 "Bit", 13 "Value", 14 "Time", 15 "If/Then" (flag 3).
bool GetSequenceKindName(int kind, std::string& text, int* flag = nullptr);
// 23 answers true with an empty text; 27 "Parameter Set".
bool GetSetupKindName(int kind, std::string& text, int* flag = nullptr);
// 0 "Output", 1 "Logic Bit".
bool GetSetClearTargetName(int target, std::string& text);
// 0 "Input", 1 "Output", 2 "User Bit", 3 "Event".
bool GetBitSourceName(int source, std::string& text);
// The kind's name within its category (0 motion, 1 sequence, 2 setup).
bool GetStepTypeName(int category, int kind, std::string& text, int* flag = nullptr);

// The sequence's own name, else "Sequence %d" with its number.
std::string FormatSequenceName(const qvx_drive::Sequence& sequence);

}  // namespace kv_ii
