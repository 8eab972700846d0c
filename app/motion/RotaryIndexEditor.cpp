/*
 * Edits the target position and the direction of a rotary index. Positions are converted between
 * stored and user units; directions are integers from 1 to 4 with a text for each. Other number
 * fields go to IndexEditor, while other enum fields are answered with false.
 */
#include "app/motion/RotaryIndexEditor.h"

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

RotaryIndexEditor::RotaryIndexEditor(qvx_drive::RotaryIndex* move, IMoveEditorContext* context)
    : TypedIndexEditor(move, context)
{
}

bool RotaryIndexEditor::IsFieldEnabled(int field)
{
    return field == kFieldPosition || field == kFieldDirection || IndexEditor::IsFieldEnabled(field);
}

bool RotaryIndexEditor::GetDouble(int field, double& value)
{
    if (field == kFieldPosition) {
        // A missing move gives false here, without falling back to the base.
        return m_typed != nullptr && ShowPosition(m_typed->GetPosition(), value);
    }
    return IndexEditor::GetDouble(field, value);
}

bool RotaryIndexEditor::SetDouble(int field, double value)
{
    if (field != kFieldPosition) {
        return IndexEditor::SetDouble(field, value);
    }
    // NaN has no place in any range, so it is refused before the conversion; infinities go on to
    // it.
    if (m_typed == nullptr || std::isnan(value)) {
        return false;
    }
    // Any position: the quantisation clamps it to the format.
    m_typed->SetPosition(StoredPosition(PositionUnits(value)));
    return true;
}

bool RotaryIndexEditor::GetEnum(int field, int& value)
{
    // Direction is the only choice this editor offers, so one test covers a missing move and an
    // unknown field.
    if (m_typed == nullptr || field != kFieldDirection) {
        return false;
    }
    value = m_typed->GetDirection();
    return true;
}

bool RotaryIndexEditor::SetEnum(int field, int value)
{
    // The bounds 1 to 4 are the values listed in GetEnumEntries and must change with them. 0 is
    // refused, so the numbering differs from choices that start at zero.
    if (m_typed == nullptr || field != kFieldDirection || value < 1 || value > 4) {
        return false;
    }
    m_typed->SetDirection(static_cast<uint16_t>(value));
    return true;
}

bool RotaryIndexEditor::GetEnumEntries(int field, EnumEntries& entries)
{
    // The list is emptied even when the answer is false.
    entries.clear();
    if (field != kFieldDirection) {
        return false;
    }
    entries = {{1, "Positive"}, {2, "Shortest Way"}, {3, "Negative"}, {4, "Current"}};
    return true;
}

}  // namespace kv_ii
