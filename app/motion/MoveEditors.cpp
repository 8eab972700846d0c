#include "app/motion/MoveEditors.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/framework/units/FixedPointFormat.h"
#include "app/framework/units/NumberFormatter.h"
#include "app/model/JoggingSettings.h"
#include "app/model/motion/AbsoluteIndex.h"
#include "app/model/motion/Jog.h"
#include "app/model/motion/MotionCache.h"
#include "app/model/motion/RegistrationIndex.h"
#include "app/model/motion/RelativeIndex.h"
#include "app/model/motion/RotaryIndex.h"
#include "app/model/motion/StorageAreaImage.h"
#include "app/motion/MoveEditorContext.h"

namespace kv_ii {
namespace {

// The dwell is held in whole milliseconds below this count.
constexpr double kDwellSteps = 65535.0;
constexpr double kDwellStep = 0.001;
// The plot-time record of the user storage area.
constexpr int32_t kPlotTimeType = 2;

const FixedPointFormat* PositionFormat()
{
    return GetFixedPointFormat(true, 32, 0);
}
const FixedPointFormat* DwellFormat()
{
    return GetFixedPointFormat(false, 16, 0);
}
const FixedPointFormat* JogFormat()
{
    return GetFixedPointFormat(true, 32, 16);
}

bool IsDynamicField(int field)
{
    return field >= kFieldVelocity && field <= kFieldJerk;
}
bool IsJogSpeedField(int field)
{
    return field >= kFieldJogSpeed0 && field < kFieldJogSpeed0 + 4;
}

const char* DynamicMessage(int field)
{
    switch (field) {
    case kFieldVelocity:
        return "Velocity must be between ";
    case kFieldAcceleration:
        return "Acceleration must be between ";
    case kFieldDeceleration:
        return "Deceleration must be between ";
    default:
        return "Jerk must be between ";
    }
}

bool SetDynamic(qvx_drive::DynMove& move, int field, double stored)
{
    switch (field) {
    case kFieldVelocity:
        return move.SetVelocity(stored);
    case kFieldAcceleration:
        return move.SetAcceleration(stored);
    case kFieldDeceleration:
        return move.SetDeceleration(stored);
    default:
        return move.SetJerk(stored);
    }
}

double GetDynamic(const qvx_drive::DynMove& move, int field)
{
    switch (field) {
    case kFieldVelocity:
        return move.GetVelocity();
    case kFieldAcceleration:
        return move.GetAcceleration();
    case kFieldDeceleration:
        return move.GetDeceleration();
    default:
        return move.GetJerk();
    }
}

std::string Significant(double value)
{
    std::string text;
    NumberFormatter::Instance().FormatSignificant(value, 3, text);
    return text;
}

template <typename T>
T* As(qvx_drive::Move* move)
{
    return dynamic_cast<T*>(move);
}

}  // namespace

// ---- MoveEditor ----

MoveEditor::MoveEditor(qvx_drive::Move* move, IMoveEditorContext* context)
    : m_context(context != nullptr ? context : &GetApplicationMoveEditorContext()),
      m_move(move)
{
    m_context->EnsureUpdateRate();
}

void MoveEditor::OnModified()
{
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
    char text[160];
    std::snprintf(text, sizeof text, "%s%f and %f.", prefix, low, high);
    SetError(text);
}

// ---- DynMoveEditor ----

DynMoveEditor::DynMoveEditor(qvx_drive::DynMove* move, IMoveEditorContext* context)
    : MoveEditor(move, context),
      m_dynMove(move)
{
}

void DynMoveEditor::SetMove(qvx_drive::Move* move)
{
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
        return m_dynMove != nullptr ? m_dynMove->GetVelocity() * r : 0.0;
    case kFieldJerk:
        return m_dynMove != nullptr ? m_dynMove->GetVelocity() * r * r : 0.0;
    default:
        return 0.0;
    }
}

bool DynMoveEditor::GetDouble(int field, double& value)
{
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
    if (std::isfinite(units) && units > 0.0 && units < format->maximum) {
        return SetDynamic(*m_dynMove, field, format->Quantize(units) * s);
    }
    SetRangeError(DynamicMessage(field), format->resolution * s * w, format->maximum * s * w);
    return false;
}

// ---- IndexEditor ----

IndexEditor::IndexEditor(qvx_drive::Index* move, IMoveEditorContext* context)
    : DynMoveEditor(move, context),
      m_index(move)
{
}

void IndexEditor::SetMove(qvx_drive::Move* move)
{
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
    if (!(steps >= 0.0 && steps < kDwellSteps)) {
        char text[80];
        std::snprintf(text, sizeof text, "Dwell must be between 0 and %f s.", kDwellSteps * kDwellStep);
        SetError(text);
        return false;
    }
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
    return entry / (m_context->GetSourceScale() * m_context->GetPositionFactor());
}

double IndexEditor::StoredPosition(double units)
{
    return PositionFormat()->Quantize(units) * m_context->GetSourceScale();
}

// ---- TypedIndexEditor ----

template <typename TIndex>
TypedIndexEditor<TIndex>::TypedIndexEditor(TIndex* move, IMoveEditorContext* context)
    : IndexEditor(move, context),
      m_typed(move)
{
}

template <typename TIndex>
void TypedIndexEditor<TIndex>::SetMove(qvx_drive::Move* move)
{
    m_typed = As<TIndex>(move);
    IndexEditor::SetMove(move);
}

template class TypedIndexEditor<qvx_drive::AbsoluteIndex>;
template class TypedIndexEditor<qvx_drive::RelativeIndex>;
template class TypedIndexEditor<qvx_drive::RotaryIndex>;
template class TypedIndexEditor<qvx_drive::RegistrationIndex>;

// ---- AbsoluteIndexEditor ----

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
    if (!(units > format->minimum && units < format->maximum)) {
        const double scale = m_context->GetSourceScale() * m_context->GetPositionFactor();
        SetFixedRangeError("Position must be between ", format->minimum * scale, format->maximum * scale);
        return false;
    }
    m_typed->SetPosition(StoredPosition(units));
    return true;
}

// ---- RelativeIndexEditor ----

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
    if (!(units > format->minimum && units < format->maximum)) {
        const double scale = m_context->GetSourceScale() * m_context->GetPositionFactor();
        SetFixedRangeError("Distance must be between ", format->minimum * scale, format->maximum * scale);
        return false;
    }
    m_typed->SetDistance(StoredPosition(units));
    return true;
}

// ---- RotaryIndexEditor ----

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
        return m_typed != nullptr && ShowPosition(m_typed->GetPosition(), value);
    }
    return IndexEditor::GetDouble(field, value);
}

bool RotaryIndexEditor::SetDouble(int field, double value)
{
    if (field != kFieldPosition) {
        return IndexEditor::SetDouble(field, value);
    }
    if (m_typed == nullptr || std::isnan(value)) {
        return false;
    }
    // Any position: the quantisation clamps it to the format.
    m_typed->SetPosition(StoredPosition(PositionUnits(value)));
    return true;
}

bool RotaryIndexEditor::GetEnum(int field, int& value)
{
    if (m_typed == nullptr || field != kFieldDirection) {
        return false;
    }
    value = m_typed->GetDirection();
    return true;
}

bool RotaryIndexEditor::SetEnum(int field, int value)
{
    if (m_typed == nullptr || field != kFieldDirection || value < 1 || value > 4) {
        return false;
    }
    m_typed->SetDirection(static_cast<uint16_t>(value));
    return true;
}

bool RotaryIndexEditor::GetEnumEntries(int field, EnumEntries& entries)
{
    entries.clear();
    if (field != kFieldDirection) {
        return false;
    }
    entries = {{1, "Positive"}, {2, "Shortest Way"}, {3, "Negative"}, {4, "Current"}};
    return true;
}

// ---- RegistrationIndexEditor ----

RegistrationIndexEditor::RegistrationIndexEditor(qvx_drive::RegistrationIndex* move, IMoveEditorContext* context)
    : TypedIndexEditor(move, context)
{
}

bool RegistrationIndexEditor::IsFieldEnabled(int field)
{
    switch (field) {
    case kFieldDistance:
    case kFieldWindowStart:
    case kFieldWindowEnd:
    case kFieldOffset:
    case kFieldCaptureInput:
    case kFieldWindowStatus:
        return true;
    default:
        return IndexEditor::IsFieldEnabled(field);
    }
}

bool RegistrationIndexEditor::GetDouble(int field, double& value)
{
    if (m_typed == nullptr) {
        return false;
    }
    switch (field) {
    case kFieldDistance:
        return ShowPosition(m_typed->GetSearchDistance(), value);
    case kFieldWindowStart:
        return ShowPosition(m_typed->GetWindowStart(), value);
    case kFieldWindowEnd:
        return ShowPosition(m_typed->GetWindowEnd(), value);
    case kFieldOffset:
        return ShowPosition(m_typed->GetOffset(), value);
    default:
        return IndexEditor::GetDouble(field, value);
    }
}

bool RegistrationIndexEditor::SetDouble(int field, double value)
{
    if (m_typed == nullptr) {
        return false;
    }
    const bool position =
        field == kFieldDistance || field == kFieldWindowStart || field == kFieldWindowEnd || field == kFieldOffset;
    if (!position) {
        return IndexEditor::SetDouble(field, value);
    }
    if (std::isnan(value)) {
        return false;
    }
    const double stored = StoredPosition(PositionUnits(value));
    switch (field) {
    case kFieldDistance:
        m_typed->SetSearchDistance(stored);
        return true;
    case kFieldOffset:
        m_typed->SetOffset(stored);
        return true;
    case kFieldWindowStart:
        // The setter keeps the value even when it refuses it, so that start
        // and end can be entered in either order.
        if (!m_typed->SetWindowStart(stored)) {
            SetError("Window start must be between zero and the window end.");
            return false;
        }
        return true;
    default:
        if (!m_typed->SetWindowEnd(stored)) {
            SetError("Window end must be between zero and the search distance.");
            return false;
        }
        return true;
    }
}

bool RegistrationIndexEditor::GetEnum(int field, int& value)
{
    if (m_typed == nullptr) {
        return false;
    }
    if (field == kFieldCaptureInput) {
        value = static_cast<int>(m_typed->GetCaptureInput());
        return true;
    }
    if (field == kFieldWindowStatus) {
        value = static_cast<int>(m_typed->GetWindowStatus());
        return true;
    }
    return false;
}

bool RegistrationIndexEditor::SetEnum(int field, int value)
{
    if (m_typed == nullptr) {
        return false;
    }
    if (field == kFieldCaptureInput && value >= 0 && value <= 3) {
        m_typed->SetCaptureInput(static_cast<uint32_t>(value));
        return true;
    }
    if (field == kFieldWindowStatus && (value == 0 || value == 1)) {
        m_typed->SetWindowStatus(static_cast<uint32_t>(value));
        return true;
    }
    return false;
}

bool RegistrationIndexEditor::GetEnumEntries(int field, EnumEntries& entries)
{
    entries.clear();
    if (field == kFieldCaptureInput) {
        entries = {{0, "None"}, {1, "Capture A"}, {2, "Capture B"}, {3, "Capture C"}};
        return true;
    }
    if (field == kFieldWindowStatus) {
        entries = {{0, "Enable"}, {1, "Disable"}};
        return true;
    }
    return false;
}

// ---- JogEditor ----

JogEditor::JogEditor(qvx_drive::Jog* move, IMoveEditorContext* context) : DynMoveEditor(move, context), m_jog(move) {}

void JogEditor::SetMove(qvx_drive::Move* move)
{
    m_jog = As<qvx_drive::Jog>(move);
    DynMoveEditor::SetMove(move);
}

bool JogEditor::IsFieldEnabled(int field)
{
    if (IsJogSpeedField(field)) {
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
    if (field == kFieldVelocity || !(IsDynamicField(field) || IsJogSpeedField(field))) {
        return DynMoveEditor::SetDouble(field, value);
    }
    const FixedPointFormat* format = JogFormat();
    const double s = DynamicScale(field);
    const double w = m_context->GetVelocityFactor();
    const double units = value / (s * w);
    // Quantised first: the drive compares what it will hold.
    const double held = std::isfinite(units) ? format->Quantize(units) : 0.0;
    const bool jerk = field == kFieldJerk;
    const double high = jerk ? format->maximum / 2.0 : format->maximum;
    const bool accepted =
        std::isfinite(units) && (jerk ? held > format->resolution : held >= format->resolution) && held < high;
    if (!accepted) {
        const char* prefix = IsJogSpeedField(field) ? "Velocity must be between " : DynamicMessage(field);
        SetRangeError(prefix, format->resolution * s * w, high * s * w);
        return false;
    }
    if (IsJogSpeedField(field)) {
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
    if (plotTime == ReadJogPlotTime()) {
        return;
    }
    qvx_sam::StorageAreaImage* image = m_context->GetStorageAreaImage();
    if (image == nullptr) {
        return;
    }
    qvx_sam::StorageItem item(sizeof(double));
    std::memcpy(item.data(), &plotTime, sizeof(double));
    qvx_sam::RecordQuery query;
    query.type = kPlotTimeType;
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
    if (!image->Records().GetSingleItem(query, item) || item.size() != sizeof(double)) {
        return 0.0;
    }
    double value = 0.0;
    std::memcpy(&value, item.data(), sizeof(double));
    return value;
}

// ---- free functions ----

std::unique_ptr<MoveEditor> CreateMoveEditor(qvx_drive::Move* move, IMoveEditorContext* context)
{
    if (move == nullptr) {
        return nullptr;
    }
    if (move->GetMoveKind() == qvx_drive::Move::kJogMove) {
        if (auto* jog = As<qvx_drive::Jog>(move)) {
            return std::make_unique<JogEditor>(jog, context);
        }
        return nullptr;
    }
    if (move->GetMoveKind() != qvx_drive::Move::kIndexMove) {
        return nullptr;
    }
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
    text = kind >= 0 && kind < 4 ? kTexts[kind] : "";
    count = kind == 1 ? 16 : 0;
    return kind == 1;
}

bool GetIndexTypeText(int type, std::string& text)
{
    static const char* const kTexts[] = {"Absolute", "Relative", "Rotary", "Registration"};
    text = type >= 0 && type < 4 ? kTexts[type] : "";
    return !text.empty();
}

}  // namespace kv_ii
