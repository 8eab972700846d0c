/*
 * Implements what the move editors have in common: binding to a move, reaching the drive and the
 * motion program through a context, and wording range errors. The constructor settles the context,
 * replacing null by the application's, so later calls use the pointer without testing it.
 */
#include "app/motion/MoveEditor.h"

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

MoveEditor::MoveEditor(qvx_drive::Move* move, IMoveEditorContext* context)
    : m_context(context != nullptr ? context : &GetApplicationMoveEditorContext()),
      m_move(move)
{
    m_context->EnsureUpdateRate();
}

void MoveEditor::OnModified()
{
    // The cache is looked up at every change, so the mark goes to the one the context gives at
    // that moment; without a cache nothing is marked.
    if (qvx_drive::MotionCache* cache = m_context->GetMotionCache()) {
        cache->SetModified(true);
    }
}

const FixedPointFormat* MoveEditor::GetFieldFormat(int)
{
    return nullptr;
}

void MoveEditor::SetMove(qvx_drive::Move* move)
{
    m_move = move;
    SetModified(false);
}

void MoveEditor::SetRangeError(const char* prefix, double low, double high)
{
    SetError(std::string(prefix) + Significant(low) + " and " + Significant(high) + ".");
}

void MoveEditor::SetFixedRangeError(const char* prefix, double low, double high)
{
    // snprintf cuts the text at 159 characters, so very long bounds lose their tail. Bounds 0 and
    // 2.5 print as 0.000000 and 2.500000.
    char text[160];
    std::snprintf(text, sizeof text, "%s%f and %f.", prefix, low, high);
    SetError(text);
}

}  // namespace kv_ii
