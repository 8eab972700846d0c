/*
 * Turns the numeric codes of steps and their bits into names, and finds a display name for a
 * sequence. Each single-table getter hands its own constant table to Find, which scans it for the
 * code; GetStepTypeName first picks the getter by category. A kind code is therefore meaningful
 * only together with its category.
 */
#include "app/motion/StepTypeNames.h"

#include "app/model/motion/Sequence.h"

namespace kv_ii {
namespace {

struct Name {
    int code;
    const char* text;
    int flag;
};

bool Find(const Name* names, int count, int code, std::string& text, int* flag)
{
    // Cleared before the search, so a failed lookup does not leave the caller's earlier text or
    // flag behind.
    text.clear();
    if (flag != nullptr) {
        *flag = 0;
    }
    for (int i = 0; i < count; ++i) {
        if (names[i].code == code) {
            text = names[i].text;
            if (flag != nullptr) {
                *flag = names[i].flag;
            }
            return true;
        }
    }
    return false;
}

// Takes the entry count from the array type, so a table can grow without a separate count to keep
// in step.
template <int N>
bool Find(const Name (&names)[N], int code, std::string& text, int* flag)
{
    return Find(names, N, code, text, flag);
}

constexpr Name kCategories[] = {{0, "Motion", 5}, {1, "Sequence", 14}, {2, "Setup", 10}};
constexpr Name kMotionKinds[] = {{1, "Home", 0}, {2, "Index", 0}};
constexpr Name kSequenceKinds[] = {{6, "Start", 0},    {7, "End", 0},       {9, "Label", 0},
                                   {10, "Jump To", 0}, {11, "Wait For", 3}, {12, "Bit", 0},
                                   {13, "Value", 0},   {14, "Time", 0},     {15, "If/Then", 3}};
constexpr Name kSetupKinds[] = {{23, "", 0}, {27, "Parameter Set", 0}};
constexpr Name kSetClearTargets[] = {{0, "Output", 0}, {1, "Logic Bit", 0}};
constexpr Name kBitSources[] = {{0, "Input", 0}, {1, "Output", 0}, {2, "User Bit", 0}, {3, "Event", 0}};

}  // namespace

bool GetCategoryName(int category, std::string& text, int* flag)
{
    return Find(kCategories, category, text, flag);
}

bool GetMotionKindName(int kind, std::string& text, int* flag)
{
    return Find(kMotionKinds, kind, text, flag);
}

bool GetSequenceKindName(int kind, std::string& text, int* flag)
{
    return Find(kSequenceKinds, kind, text, flag);
}

bool GetSetupKindName(int kind, std::string& text, int* flag)
{
    return Find(kSetupKinds, kind, text, flag);
}

bool GetSetClearTargetName(int target, std::string& text)
{
    return Find(kSetClearTargets, target, text, nullptr);
}

bool GetBitSourceName(int source, std::string& text)
{
    return Find(kBitSources, source, text, nullptr);
}

// Category 1 with kind 11 gives "Wait For" and flag 3; category 0 with kind 11 finds nothing and
// returns false.
bool GetStepTypeName(int category, int kind, std::string& text, int* flag)
{
    switch (category) {
    case 0:
        return GetMotionKindName(kind, text, flag);
    case 1:
        return GetSequenceKindName(kind, text, flag);
    case 2:
        return GetSetupKindName(kind, text, flag);
    // No lookup runs for an unknown category, so the outputs are reset here to match the result
    // for an unknown kind.
    default:
        text.clear();
        if (flag != nullptr) {
            *flag = 0;
        }
        return false;
    }
}

std::string FormatSequenceName(const qvx_drive::Sequence& sequence)
{
    // An unnamed sequence with number 4 becomes "Sequence 4".
    if (!sequence.GetName().empty()) {
        return sequence.GetName();
    }
    return "Sequence " + std::to_string(sequence.GetNumber());
}

}  // namespace kv_ii
