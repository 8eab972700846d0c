/*
 * Adds to the general move editor what an index needs on top of it: the dwell time, two text
 * fields and the number format of position fields. Requests for other fields go on to
 * DynMoveEditor, except for text, which ends here with false. The last three methods convert
 * positions between stored values, user entries and format units, using the scale and factor of
 * the editor context.
 */
#include "app/motion/IndexEditor.h"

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

IndexEditor::IndexEditor(qvx_drive::Index* move, IMoveEditorContext* context)
    : DynMoveEditor(move, context),
      m_index(move)
{
}

void IndexEditor::SetMove(qvx_drive::Move* move)
{
    // The same move is kept twice, here as an index and in the base class. Both must change
    // together, or dwell and names would come from another move than the remaining fields.
    m_index = As<qvx_drive::Index>(move);
    DynMoveEditor::SetMove(move);
}

bool IndexEditor::IsFieldEnabled(int field)
{
    return field == kFieldDwell || field == kFieldName || field == kFieldSecondName ||
           DynMoveEditor::IsFieldEnabled(field);
}

const FixedPointFormat* IndexEditor::GetFieldFormat(int field)
{
    switch (field) {
    case kFieldPosition:
    case kFieldDistance:
    case kFieldWindowStart:
    case kFieldWindowEnd:
    case kFieldOffset:
        return PositionFormat();
    case kFieldDwell:
        return DwellFormat();
    default:
        return DynMoveEditor::GetFieldFormat(field);
    }
}

bool IndexEditor::GetDouble(int field, double& value)
{
    if (field == kFieldDwell) {
        if (m_index == nullptr) {
            return false;
        }
        value = m_index->GetDwell();
        return true;
    }
    return DynMoveEditor::GetDouble(field, value);
}

bool IndexEditor::SetDouble(int field, double value)
{
    if (field != kFieldDwell) {
        return DynMoveEditor::SetDouble(field, value);
    }
    if (m_index == nullptr) {
        return false;
    }
    const double steps = value / kDwellStep;
    // Written as a negated range test so that a NaN entry is refused as well. Zero is accepted,
    // the upper bound itself is not.
    if (!(steps >= 0.0 && steps < kDwellSteps)) {
        char text[80];
        std::snprintf(text, sizeof text, "Dwell must be between 0 and %f s.", kDwellSteps * kDwellStep);
        SetError(text);
        return false;
    }
    // Rounding happens in whole dwell steps and the result is turned back into the entry's unit,
    // so the index receives a multiple of kDwellStep.
    return m_index->SetDwell(DwellFormat()->Quantize(steps) * kDwellStep);
}

bool IndexEditor::GetString(int field, std::string& text)
{
    if (m_index == nullptr) {
        return false;
    }
    if (field == kFieldName) {
        text = m_index->GetName();
        return true;
    }
    if (field == kFieldSecondName) {
        text = m_index->GetSecondName();
        return true;
    }
    return false;
}

bool IndexEditor::SetString(int field, const std::string& text)
{
    if (m_index == nullptr) {
        return false;
    }
    if (field == kFieldName) {
        m_index->SetName(text);
        return true;
    }
    if (field == kFieldSecondName) {
        m_index->SetSecondName(text);
        return true;
    }
    return false;
}

bool IndexEditor::ShowPosition(double stored, double& value)
{
    value = PositionFormat()->QuantizeScaled(stored, m_context->GetSourceScale(), m_context->GetPositionFactor());
    return true;
}

double IndexEditor::PositionUnits(double entry)
{
    // With a source scale of 2 and a position factor of 5, an entry of 30 gives 30 / 10 = 3 units.
    return entry / (m_context->GetSourceScale() * m_context->GetPositionFactor());
}

double IndexEditor::StoredPosition(double units)
{
    // Rounds in units before scaling, and leaves out the position factor, which belongs to the
    // display. The 3 units of an entry of 30 are stored as 3 * 2 = 6, and 6 * 5 shows 30 again.
    return PositionFormat()->Quantize(units) * m_context->GetSourceScale();
}

}  // namespace kv_ii
