/*
 * Edits a jog's speeds and ramps in user units while the jog itself keeps them in scaled source
 * units. GetDouble and SetDouble convert with DynamicScale and the context's velocity factor and
 * round to the steps of the drive's fixed-point format. LoadSettings and StoreSettings carry the
 * values between the jog and the jogging record; the plot time travels separately, through a
 * record in the storage-area image. Fields that are not specific to a jog are left to
 * DynMoveEditor.
 */
#include "app/motion/JogEditor.h"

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

JogEditor::JogEditor(qvx_drive::Jog* move, IMoveEditorContext* context) : DynMoveEditor(move, context), m_jog(move) {}

void JogEditor::SetMove(qvx_drive::Move* move)
{
    // A move that is not a jog leaves m_jog null, and the methods that use it then refuse or do
    // nothing.
    m_jog = As<qvx_drive::Jog>(move);
    DynMoveEditor::SetMove(move);
}

bool JogEditor::IsFieldEnabled(int field)
{
    if (IsJogSpeedField(field)) {
        // With a speed count of 2, the fields kFieldJogSpeed0 and kFieldJogSpeed0 + 1 are enabled
        // and the next two are not.
        return m_jog != nullptr && static_cast<uint32_t>(field - kFieldJogSpeed0) < m_jog->GetSpeedCount();
    }
    return DynMoveEditor::IsFieldEnabled(field);
}

const FixedPointFormat* JogEditor::GetFieldFormat(int field)
{
    return IsDynamicField(field) || IsJogSpeedField(field) ? JogFormat() : nullptr;
}

double JogEditor::DynamicScale(int field)
{
    // Each further time derivative brings in the update rate once more. With a rate of 1000 and a
    // source scale of 2, the factor is 2000 for a velocity, 2,000,000 for an acceleration and
    // 2,000,000,000 for a jerk.
    const double r = m_context->GetUpdateRate();
    const double c = m_context->GetSourceScale();
    switch (field) {
    case kFieldAcceleration:
    case kFieldDeceleration:
        return r * r * c;
    case kFieldJerk:
        return r * r * r * c;
    default:
        return r * c;  // the velocity and the four speeds
    }
}

bool JogEditor::GetDouble(int field, double& value)
{
    if (m_jog == nullptr) {
        return false;
    }
    if (IsJogSpeedField(field)) {
        value = JogFormat()->QuantizeScaled(m_jog->GetSpeed(static_cast<uint32_t>(field - kFieldJogSpeed0)),
                                            DynamicScale(field), m_context->GetVelocityFactor());
        return true;
    }
    return DynMoveEditor::GetDouble(field, value);
}

bool JogEditor::SetDouble(int field, double value)
{
    if (m_jog == nullptr) {
        return false;
    }
    // The plain velocity, and whatever is neither a ramp nor a jog speed, follows the base class's
    // rules.
    if (field == kFieldVelocity || !(IsDynamicField(field) || IsJogSpeedField(field))) {
        return DynMoveEditor::SetDouble(field, value);
    }
    const FixedPointFormat* format = JogFormat();
    const double s = DynamicScale(field);
    const double w = m_context->GetVelocityFactor();
    // From user units down to drive units: with s = 1000 and w = 0.5, an entry of 100 becomes 0.2.
    const double units = value / (s * w);
    // Quantised first: the drive compares what it will hold.
    const double held = std::isfinite(units) ? format->Quantize(units) : 0.0;
    const bool jerk = field == kFieldJerk;
    // The jerk has a tighter range than the others: it must lie above one resolution step, not on
    // it, and below half the format's maximum. The upper limit itself is refused for all fields.
    const double high = jerk ? format->maximum / 2.0 : format->maximum;
    const bool accepted =
        std::isfinite(units) && (jerk ? held > format->resolution : held >= format->resolution) && held < high;
    if (!accepted) {
        const char* prefix = IsJogSpeedField(field) ? "Velocity must be between " : DynamicMessage(field);
        // The limits are turned back into user units, so that the message matches what the user
        // typed.
        SetRangeError(prefix, format->resolution * s * w, high * s * w);
        return false;
    }
    if (IsJogSpeedField(field)) {
        // Stored without the velocity factor: the 0.2 above becomes 200 in the jog, and w = 0.5
        // leads from there back to the 100 entered.
        return m_jog->SetSpeed(static_cast<uint32_t>(field - kFieldJogSpeed0), held * s);
    }
    return SetDynamic(*m_jog, field, held * s);
}

void JogEditor::LoadSettings(const qvx_drive::JoggingSettings& settings)
{
    if (m_jog == nullptr) {
        return;
    }
    const int32_t count = settings.GetJogSpeedCount();
    // A negative count would become huge as an unsigned number, so the jog then keeps the count it
    // has.
    if (count >= 0) {
        m_jog->SetSpeedCount(static_cast<uint32_t>(count));
    }
    m_jog->SetSpeed(0, settings.GetJogSpeed0());
    m_jog->SetSpeed(1, settings.GetJogSpeed1());
    m_jog->SetSpeed(2, settings.GetJogSpeed2());
    m_jog->SetSpeed(3, settings.GetJogSpeed3());
    m_jog->SetAcceleration(settings.GetJogAcceleration());
    m_jog->SetDeceleration(settings.GetJogDeceleration());
    m_jog->SetJerk(settings.GetJogJerk());
    // The image has to be loaded before ReadJogPlotTime looks into it.
    m_context->LoadStorageArea();
    m_jog->SetExtraValue(ReadJogPlotTime());
}

void JogEditor::StoreSettings(qvx_drive::JoggingSettings& settings)
{
    if (m_jog == nullptr) {
        return;
    }
    settings.SetJogSpeed0(m_jog->GetSpeed(0));
    settings.SetJogSpeed1(m_jog->GetSpeed(1));
    settings.SetJogSpeed2(m_jog->GetSpeed(2));
    settings.SetJogSpeed3(m_jog->GetSpeed(3));
    settings.SetJogAcceleration(m_jog->GetAcceleration());
    settings.SetJogDeceleration(m_jog->GetDeceleration());
    settings.SetJogJerk(m_jog->GetJerk());
    const double plotTime = m_jog->GetExtraValue();
    // The exact comparison suits a value that was copied from the image byte for byte. As a
    // missing record reads as 0, a plot time of 0 does not create one.
    if (plotTime == ReadJogPlotTime()) {
        return;
    }
    qvx_sam::StorageAreaImage* image = m_context->GetStorageAreaImage();
    if (image == nullptr) {
        return;
    }
    qvx_sam::StorageItem item(sizeof(double));
    // The item is the double's raw bytes, the same form ReadJogPlotTime copies back.
    std::memcpy(item.data(), &plotTime, sizeof(double));
    qvx_sam::RecordQuery query;
    query.type = kPlotTimeType;
    // Changes the image only; nothing here sends it to the drive.
    image->Records().PutItem(query, std::move(item));
}

double JogEditor::ReadJogPlotTime()
{
    qvx_sam::StorageAreaImage* image = m_context->GetStorageAreaImage();
    if (image == nullptr) {
        return 0.0;
    }
    qvx_sam::RecordQuery query;
    query.type = kPlotTimeType;
    std::span<const uint8_t> item;
    // An item of any other size cannot be a stored double and counts as no plot time.
    if (!image->Records().GetSingleItem(query, item) || item.size() != sizeof(double)) {
        return 0.0;
    }
    double value = 0.0;
    std::memcpy(&value, item.data(), sizeof(double));
    return value;
}

}  // namespace kv_ii
