/*
 * Edits a wait that compares a register with a value, translating between the model and the fields
 * of a pane. The register currently selected governs the rest: for a position source the value is
 * scaled to the user's units and held to a fixed-point count grid, while for other sources it
 * passes through unchanged. Fields not handled here go on to WaitLimiterEditor.
 */
#include "app/motion/WaitValueEditor.h"

#include <cstdio>
#include <memory>

#include "app/events/IoFunctionCatalog.h"
#include "app/framework/texts/SignalCategories.h"
#include "app/model/motion/ActionStep.h"
#include "app/model/motion/BitSetCompare.h"
#include "app/model/motion/BitSetModify.h"
#include "app/model/motion/BitSetTest.h"
#include "app/model/motion/BitSetUnary.h"
#include "app/model/motion/BitSetWait.h"
#include "app/model/motion/DataCompare.h"
#include "app/model/motion/EventBitTable.h"
#include "app/model/motion/RegisterWait.h"
#include "app/model/motion/SeqStart.h"
#include "app/model/motion/Sequence.h"
#include "app/model/motion/StepJump.h"
#include "app/model/motion/StepLabel.h"
#include "app/model/motion/WaitTime.h"
#include "app/motion/StepEditorSupport.h"
#include "app/motion/StepTypeNames.h"
#include "app/units/FixedPointFormat.h"

namespace kv_ii {

using namespace step_editor_support;

WaitValueEditor::WaitValueEditor(qvx_drive::RegisterWait* action, IStepEditorContext* context)
    : WaitLimiterEditor(action, context),
      m_wait(action)
{
    // The comparison code is kept in this object, so without one the compare field could be
    // neither read nor set. The action takes over its ownership.
    if (m_wait != nullptr && m_wait->GetComparison() == nullptr) {
        m_wait->SetComparison(std::make_unique<qvx_drive::DataCompare>());
    }
}

bool WaitValueEditor::GetFieldUnits(int field, std::string& text)
{
    if (field != kFieldValue || m_wait == nullptr) {
        return WaitLimiterEditor::GetFieldUnits(field, text);
    }
    const SignalInfo* signal = SourceSignal(static_cast<int>(m_wait->GetRegister()));
    // A register with no known signal gets a general word as its unit.
    text = signal != nullptr ? signal->unit : std::string("Unit");
    return true;
}

bool WaitValueEditor::GetEnum(int field, int& value)
{
    if (m_wait == nullptr) {
        return WaitLimiterEditor::GetEnum(field, value);
    }
    if (field == kFieldSource) {
        value = static_cast<int>(m_wait->GetRegister());
        return true;
    }
    if (field == kFieldCompare) {
        if (m_wait->GetComparison() == nullptr) {
            return false;
        }
        value = static_cast<int>(m_wait->GetComparison()->GetKind());
        return true;
    }
    return WaitLimiterEditor::GetEnum(field, value);
}

bool WaitValueEditor::SetEnum(int field, int value)
{
    if (m_wait == nullptr) {
        return WaitLimiterEditor::SetEnum(field, value);
    }
    if (field == kFieldSource) {
        // The sign is tested before the cast, since -1 would turn into the selector 4294967295.
        // Whether a non-negative selector is accepted is up to SetRegister.
        return value >= 0 && m_wait->SetRegister(static_cast<uint32_t>(value));
    }
    if (field == kFieldCompare) {
        return value >= 0 && m_wait->GetComparison() != nullptr &&
               m_wait->GetComparison()->SetKind(static_cast<uint32_t>(value));
    }
    return WaitLimiterEditor::SetEnum(field, value);
}

bool WaitValueEditor::IsPositionSource()
{
    // What counts is the kind of the signal behind the register, not the register number, so a
    // further position source needs no change here. No action or no signal means no position.
    const SignalInfo* signal = m_wait != nullptr ? SourceSignal(static_cast<int>(m_wait->GetRegister())) : nullptr;
    return signal != nullptr && signal->kind == kSignalPosition;
}

double WaitValueEditor::ToDisplay(double value)
{
    return IsPositionSource() ? Context().ToUserPosition(value) : value;
}

double WaitValueEditor::FromDisplay(double value)
{
    return IsPositionSource() ? Context().FromUserPosition(value) : value;
}

bool WaitValueEditor::GetDouble(int field, double& value)
{
    if (field != kFieldValue || m_wait == nullptr) {
        return WaitLimiterEditor::GetDouble(field, value);
    }
    if (!IsPositionSource()) {
        value = m_wait->GetValue();
        return true;
    }
    const FixedPointFormat* format = GetFixedPointFormat(true, 32, 0);
    // ToDisplay(1.0) yields the factor from the drive's to the user's units. This holds only while
    // the conversion is a pure multiplication; an offset in it would break both this and
    // SetDouble.
    value = format->QuantizeScaled(m_wait->GetValue(), Context().GetPositionScale(), ToDisplay(1.0));
    return true;
}

bool WaitValueEditor::SetDouble(int field, double value)
{
    if (field != kFieldValue || m_wait == nullptr) {
        return WaitLimiterEditor::SetDouble(field, value);
    }
    if (!IsPositionSource()) {
        m_wait->SetValue(value);
        return true;
    }
    const FixedPointFormat* format = GetFixedPointFormat(true, 32, 0);
    const double scale = Context().GetPositionScale();
    const double factor = ToDisplay(1.0);
    // The typed value is taken back to counts: with a scale of 0.001 and a factor of 10, entering
    // 5 gives 5 / 0.01 = 500 counts.
    const double count = value / (scale * factor);
    // Both limits are themselves excluded. The negated form also refuses a count that is not a
    // number, because comparisons with it are false.
    if (!(format->minimum < count && count < format->maximum)) {
        std::string units;
        GetFieldUnits(kFieldValue, units);
        char text[256];
        // The limits are counts, so they are multiplied by scale and factor to appear in the units
        // the user typed. A text too long for the buffer is cut, not overrun.
        std::snprintf(text, sizeof text, "Value must be between %f and %f %s.", format->minimum * scale * factor,
                      format->maximum * scale * factor, units.c_str());
        SetError(text);
        return false;
    }
    // Only the scale is applied, since the model holds the drive's units: the 500 counts above are
    // stored as 0.5, which is shown as 5.
    m_wait->SetValue(scale * format->Quantize(count));
    return true;
}

bool WaitValueEditor::GetEnumEntries(int field, EnumEntries& entries)
{
    if (field == kFieldSource) {
        entries.clear();
        for (const ValueSource& source : kValueSources) {
            const SignalInfo* signal = SignalCategories::GetSignal(source.signal);
            // A source whose signal is unknown is still listed, with an empty name, so its
            // selector is not lost.
            entries.push_back({source.selector, signal != nullptr ? signal->name : std::string()});
        }
        return true;
    }
    if (field == kFieldCompare) {
        entries.assign(std::begin(kCompareCodes), std::end(kCompareCodes));
        return true;
    }
    return WaitLimiterEditor::GetEnumEntries(field, entries);
}

void WaitValueEditor::GetStepText(std::string& text)
{
    std::string source;
    if (m_wait != nullptr && m_wait->IsValid() && GetEnumText(kFieldSource, source)) {
        text = Join(WaitForWord(), source);
        return;
    }
    // Without a valid action or a name for its source, the text falls back to a general word.
    text = Join(WaitForWord(), Word(&GetSequenceKindName, 13));
}

}  // namespace kv_ii
