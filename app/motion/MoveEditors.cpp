/*
 * Chooses the editor class that fits a move and supplies the display texts for move kinds and
 * index types. The choice goes in two stages: the move's kind separates jogs from indexes, then
 * dynamic casts find the concrete type. A move that passes neither stage gets no editor, so
 * callers must be ready for null.
 */
#include "app/motion/MoveEditors.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/model/JoggingSettings.h"
#include "app/model/motion/AbsoluteIndex.h"
#include "app/model/motion/Jog.h"
#include "app/model/motion/MotionCache.h"
#include "app/model/motion/RegistrationIndex.h"
#include "app/model/motion/RelativeIndex.h"
#include "app/model/motion/RotaryIndex.h"
#include "app/model/motion/StorageAreaImage.h"
#include "app/motion/MoveEditorContext.h"
#include "app/motion/MoveEditorSupport.h"
#include "app/units/FixedPointFormat.h"
#include "app/units/NumberFormatter.h"

namespace kv_ii {

using namespace move_editor_support;

std::unique_ptr<MoveEditor> CreateMoveEditor(qvx_drive::Move* move, IMoveEditorContext* context)
{
    if (move == nullptr) {
        return nullptr;
    }
    if (move->GetMoveKind() == qvx_drive::Move::kJogMove) {
        // The kind alone is not enough: a move that reports itself as a jog but is not a Jog
        // object gets null, not a wrongly typed editor.
        if (auto* jog = As<qvx_drive::Jog>(move)) {
            return std::make_unique<JogEditor>(jog, context);
        }
        return nullptr;
    }
    if (move->GetMoveKind() != qvx_drive::Move::kIndexMove) {
        return nullptr;
    }
    // The casts are tried in turn and the first match decides; a new index type needs its own
    // branch here, or it ends in the final null.
    if (auto* index = As<qvx_drive::AbsoluteIndex>(move)) {
        return std::make_unique<AbsoluteIndexEditor>(index, context);
    }
    if (auto* index = As<qvx_drive::RelativeIndex>(move)) {
        return std::make_unique<RelativeIndexEditor>(index, context);
    }
    if (auto* index = As<qvx_drive::RotaryIndex>(move)) {
        return std::make_unique<RotaryIndexEditor>(index, context);
    }
    if (auto* index = As<qvx_drive::RegistrationIndex>(move)) {
        return std::make_unique<RegistrationIndexEditor>(index, context);
    }
    return nullptr;
}

bool GetMoveKindText(int kind, std::string& text, int& count)
{
    static const char* const kTexts[] = {"Home", "Index", "Jog", "Halt"};
    // The range test comes before the table is read, so -1 or 4 gives an empty text. False does
    // not mean unknown: kind 2 fills in "Jog" and still returns false.
    text = kind >= 0 && kind < 4 ? kTexts[kind] : "";
    count = kind == 1 ? 16 : 0;
    return kind == 1;
}

bool GetIndexTypeText(int type, std::string& text)
{
    static const char* const kTexts[] = {"Absolute", "Relative", "Rotary", "Registration"};
    text = type >= 0 && type < 4 ? kTexts[type] : "";
    // Success is read from the text itself, so no table entry may be empty. Type 3 gives
    // "Registration" and true, type 4 gives false.
    return !text.empty();
}

}  // namespace kv_ii
