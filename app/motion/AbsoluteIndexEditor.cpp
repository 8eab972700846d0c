/*
 * Adds the target position to the fields an index editor offers for an absolute index. Reading
 * converts the stored position for display; writing converts the user's value to position units,
 * checks it against the fixed-point format and only then stores it. Every other field goes to
 * IndexEditor.
 */
#include "app/motion/AbsoluteIndexEditor.h"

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

AbsoluteIndexEditor::AbsoluteIndexEditor(qvx_drive::AbsoluteIndex* move, IMoveEditorContext* context)
    : TypedIndexEditor(move, context)
{
}

bool AbsoluteIndexEditor::IsFieldEnabled(int field)
{
    return field == kFieldPosition || IndexEditor::IsFieldEnabled(field);
}

bool AbsoluteIndexEditor::GetDouble(int field, double& value)
{
    if (field == kFieldPosition) {
        return m_typed != nullptr && ShowPosition(m_typed->GetPosition(), value);
    }
    return IndexEditor::GetDouble(field, value);
}

bool AbsoluteIndexEditor::SetDouble(int field, double value)
{
    if (field != kFieldPosition) {
        return IndexEditor::SetDouble(field, value);
    }
    if (m_typed == nullptr) {
        return false;
    }
    const FixedPointFormat* format = PositionFormat();
    const double units = PositionUnits(value);
    // Both limits are themselves refused. The test is written as a negated "inside" so that a NaN,
    // which fails every comparison, is refused too.
    if (!(units > format->minimum && units < format->maximum)) {
        // The limits are in position units, so they are scaled for the message: with limits of
        // -100 and 100 and a scale of 0.5 * 4 = 2, the user reads -200 and 200. The move keeps its
        // old position.
        const double scale = m_context->GetSourceScale() * m_context->GetPositionFactor();
        SetFixedRangeError("Position must be between ", format->minimum * scale, format->maximum * scale);
        return false;
    }
    m_typed->SetPosition(StoredPosition(units));
    return true;
}

}  // namespace kv_ii
