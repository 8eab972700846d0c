/*
 * Edits the distance of a relative index in user units and leaves the other fields to IndexEditor.
 * Reading converts the stored distance for display; writing converts it back, checks it against
 * the position format and stores it only if it fits.
 */
#include "app/motion/RelativeIndexEditor.h"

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

RelativeIndexEditor::RelativeIndexEditor(qvx_drive::RelativeIndex* move, IMoveEditorContext* context)
    : TypedIndexEditor(move, context)
{
}

bool RelativeIndexEditor::IsFieldEnabled(int field)
{
    return field == kFieldDistance || IndexEditor::IsFieldEnabled(field);
}

bool RelativeIndexEditor::GetDouble(int field, double& value)
{
    if (field == kFieldDistance) {
        // The null check comes first, so a missing move answers false without being read.
        return m_typed != nullptr && ShowPosition(m_typed->GetDistance(), value);
    }
    return IndexEditor::GetDouble(field, value);
}

bool RelativeIndexEditor::SetDouble(int field, double value)
{
    if (field != kFieldDistance) {
        return IndexEditor::SetDouble(field, value);
    }
    if (m_typed == nullptr) {
        return false;
    }
    const FixedPointFormat* format = PositionFormat();
    const double units = PositionUnits(value);
    // Both limits are themselves refused. The negated form also catches NaN, for which every
    // comparison is false.
    if (!(units > format->minimum && units < format->maximum)) {
        // The limits are in position units, so they are scaled to the user's units before they
        // appear in the message.
        const double scale = m_context->GetSourceScale() * m_context->GetPositionFactor();
        SetFixedRangeError("Distance must be between ", format->minimum * scale, format->maximum * scale);
        return false;
    }
    m_typed->SetDistance(StoredPosition(units));
    return true;
}

}  // namespace kv_ii
