/*
 * Converts the velocity, ramps and jerk of a move between the stored values and the numbers the
 * user sees. DynamicScale gives the scale s of a field, the context gives the velocity factor w,
 * and GetDouble and SetDouble quantize in the field's fixed-point format. The ramp and jerk scales
 * are built on the move's current velocity, so the velocity has to be set before them.
 */
#include "app/motion/DynMoveEditor.h"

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

DynMoveEditor::DynMoveEditor(qvx_drive::DynMove* move, IMoveEditorContext* context)
    : MoveEditor(move, context),
      m_dynMove(move)
{
}

void DynMoveEditor::SetMove(qvx_drive::Move* move)
{
    // Set first, so that the typed pointer already matches the new move when the base takes it.
    m_dynMove = As<qvx_drive::DynMove>(move);
    MoveEditor::SetMove(move);
}

bool DynMoveEditor::IsFieldEnabled(int field)
{
    return field == kFieldVelocity || field == kFieldAcceleration || field == kFieldDeceleration;
}

const FixedPointFormat* DynMoveEditor::GetFieldFormat(int field)
{
    if (field == kFieldVelocity) {
        return GetFixedPointFormat(true, 64, 32);
    }
    if (IsDynamicField(field)) {
        return GetFixedPointFormat(true, 32, 27);
    }
    return nullptr;
}

double DynMoveEditor::DynamicScale(int field)
{
    const double r = m_context->GetUpdateRate();
    switch (field) {
    case kFieldVelocity:
        return r * m_context->GetSourceScale();
    case kFieldAcceleration:
    case kFieldDeceleration:
        // With velocity 10 and an update rate of 0.5 a ramp has scale 5 and the jerk 2.5. At
        // velocity 0 both are 0.
        return m_dynMove != nullptr ? m_dynMove->GetVelocity() * r : 0.0;
    case kFieldJerk:
        return m_dynMove != nullptr ? m_dynMove->GetVelocity() * r * r : 0.0;
    default:
        return 0.0;
    }
}

bool DynMoveEditor::GetDouble(int field, double& value)
{
    // Past this check the field is dynamic, so GetFieldFormat does not take its null branch.
    if (m_dynMove == nullptr || !IsDynamicField(field)) {
        return false;
    }
    const FixedPointFormat* format = GetFieldFormat(field);
    value = format->QuantizeScaled(GetDynamic(*m_dynMove, field), DynamicScale(field), m_context->GetVelocityFactor());
    return true;
}

bool DynMoveEditor::SetDouble(int field, double value)
{
    if (m_dynMove == nullptr || !IsDynamicField(field)) {
        return false;
    }
    const FixedPointFormat* format = GetFieldFormat(field);
    const double s = DynamicScale(field);
    const double w = m_context->GetVelocityFactor();
    // A ramp entered while the velocity is 0 has no finite x' and is refused.
    const double units = value / (s * w);
    // With s = 50 and w = 2, an entry of 100 gives 1 unit and stores 1 * 50, so w is not part of
    // the stored value. Zero and the format's maximum itself are refused.
    if (std::isfinite(units) && units > 0.0 && units < format->maximum) {
        return SetDynamic(*m_dynMove, field, format->Quantize(units) * s);
    }
    SetRangeError(DynamicMessage(field), format->resolution * s * w, format->maximum * s * w);
    return false;
}

}  // namespace kv_ii
