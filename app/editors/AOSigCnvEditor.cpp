/*
 * Loads, edits and stores the signal, offset and scale that drive one analog output voltage. Open
 * copies the server's cached values into members, the field getters and setters work on those
 * members alone, and Apply sends them back, so an edit has no effect outside the object until
 * then. The server holds a gain in volts per source unit while the editor keeps its reciprocal as
 * the scale, with 0 standing for 0 in both directions. Both channels share one set-up word, so
 * Apply reads it again and replaces only its own channel's source byte. ReadOutput is a separate
 * path that refreshes the live voltage for the output and scaled fields.
 */
#include "app/editors/AOSigCnvEditor.h"

#include <cmath>
#include <cstdio>

#include "app/framework/editing/EditingServices.h"
#include "app/framework/texts/SignalCategories.h"
#include "app/framework/userunits/UserUnitsTranslation.h"
#include "app/model/transfer/SignalsTransfer.h"
#include "platform/com/ComError.h"

namespace {

constexpr LONG kSetupWord = 0x240004;
// The channel index is added to each base, so the two channels of one setting lie side by side:
// the gain of channel 1 is 0x80010004 + 1 = 0x80010005. The set-up word above takes no channel,
// since it holds both sources.
constexpr LONG kSourceCodeBase = 0x80010000;
constexpr LONG kOffsetBase = 0x80010002;
constexpr LONG kGainBase = 0x80010004;
constexpr LONG kOutputBase = 0x50000;
constexpr LONG kOutputBlock = 0x40140000;
constexpr double kOffsetLimit = 10.0;

// A failed COM call leaves the calling method as an exception. A parameter the server refuses is a
// different case: it comes back in a PARAMETER_ERRORS value, which the callers test themselves.
void Check(HRESULT hr)
{
    qvx::com::ThrowIfFailed(hr, IID_IPellix);
}

}  // namespace

// A channel other than 1 becomes 0, so adding m_channel to a base cannot reach past the second
// output.
AOSigCnvEditor::AOSigCnvEditor(int channel) : m_channel(channel == 1 ? 1 : 0) {}

// The pointer is fetched for each operation and not kept in the editor. It stays empty when there
// are no editing services, which callers must test before use.
CComPtr<IPellix> AOSigCnvEditor::Server() const
{
    CComPtr<IPellix> pellix;
    if (IEditingServices* services = GetEditingServices())
        services->GetPellix(pellix);
    return pellix;
}

bool AOSigCnvEditor::Open()
{
    CComPtr<IPellix> pellix = Server();
    if (!pellix)
        return false;
    PARAMETER_ERRORS error = PARAMETER_OK;
    LONG word = 0;
    LONG code = 0;
    double gain = 0.0;
    Check(pellix->GetParameterValueInt(kSetupWord, &word, &error));
    // The set-up word, code and gain are read as a chain that stops at the first one the server
    // does not answer with PARAMETER_OK.
    bool read = error == PARAMETER_OK;
    if (read) {
        Check(pellix->GetParameterValueInt(kSourceCodeBase + m_channel, &code, &error));
        read = error == PARAMETER_OK;
    }
    if (read) {
        Check(pellix->GetParameterValueDouble(kGainBase + m_channel, &gain, &error));
        read = error == PARAMETER_OK;
    }
    // The offset does not depend on the chain above and is read even when that stopped early.
    double offset = 0.0;
    Check(pellix->GetParameterValueDouble(kOffsetBase + m_channel, &offset, &error));
    m_offset = offset;
    // Source, code and scale are taken over together or not at all, so a source is not paired with
    // the scale of another. A word of 0x1234 gives source 0x12 for channel 0 and 0x34 for channel
    // 1; a gain of 0.004 gives a scale of 250.
    if (read) {
        m_sourceSignal = m_channel == 0 ? (word >> 8) & 0xFF : word & 0xFF;
        m_sourceCode = static_cast<int>(code);
        m_scale = gain != 0.0 ? 1.0 / gain : 0.0;
    }
    return true;
}

// The source can be chosen at any time. The other fields need a source that the catalog knows,
// since without one there is no quantity to scale.
bool AOSigCnvEditor::IsFieldEnabled(int field)
{
    if (field == kSource)
        return true;
    return field >= kOffset && field <= kScaled && SignalCategories::GetSignal(m_sourceSignal) != nullptr;
}

bool AOSigCnvEditor::GetFieldLabel(int field, std::string& text)
{
    static constexpr const char* kLabels[] = {"Source", "Offset", "Scale", "Output", "Scaled"};
    text.clear();
    // This test also guards the array index below, whose order must follow the Field enum.
    if (field < kSource || field > kScaled)
        return false;
    text = kLabels[field];
    return true;
}

bool AOSigCnvEditor::GetFieldUnits(int field, std::string& text)
{
    const SignalInfo* signal = SignalCategories::GetSignal(m_sourceSignal);
    // Without a known source the placeholder "Unit" keeps the labels readable, so the scale then
    // shows "Unit / V".
    const std::string unit = signal ? signal->unit : "Unit";
    text.clear();
    switch (field) {
    case kSource:
    case kScaled:
        text = unit;
        return true;
    case kOffset:
    case kOutput:
        text = "V";
        return true;
    case kScale: {
        char buffer[96];
        std::snprintf(buffer, sizeof buffer, "%s / V", unit.c_str());
        text = buffer;
        return true;
    }
    default:
        return false;
    }
}

int AOSigCnvEditor::SourceKind() const
{
    const SignalInfo* signal = SignalCategories::GetSignal(m_sourceSignal);
    return signal ? signal->kind : 0;
}

// Converts a scale for display by the source's kind, because only the source units are
// convertible; the "per volt" part stays. Without a translation the stored number is shown as it
// is.
double AOSigCnvEditor::ScaleToDisplay(double scale) const
{
    CUserUnitsTranslation* translation = GetUserUnitsTranslation();
    if (translation == nullptr)
        return scale;
    switch (SourceKind()) {
    case kSignalPosition:
        return translation->ToDisplayPosition(scale);
    case kSignalVelocity:
        return translation->ToDisplayVelocity(scale);
    case kSignalForce:
        return translation->ToDisplayUserUnit(scale);
    // If the drive counts in Celsius and the user in Fahrenheit, 10 degrees per volt becomes 50 -
    // 32 = 18 degrees per volt.
    case kSignalTemperature:
        // A scale is a difference of temperatures: no zero point moves it.
        return translation->ToDisplayTemperature(scale) - translation->ToDisplayTemperature(0.0);
    default:
        return scale;
    }
}

double AOSigCnvEditor::ScaleFromDisplay(double scale) const
{
    CUserUnitsTranslation* translation = GetUserUnitsTranslation();
    if (translation == nullptr)
        return scale;
    switch (SourceKind()) {
    case kSignalPosition:
        return translation->ToDrivePosition(scale);
    case kSignalVelocity:
        return translation->ToDriveVelocity(scale);
    case kSignalForce: {
        double current = scale;
        // A failed conversion is turned into NaN, which SetDouble's finite test then refuses.
        return translation->ToDriveUserUnit(scale, current) ? current : std::nan("");
    }
    case kSignalTemperature:
        return translation->ToDriveTemperature(scale) - translation->ToDriveTemperature(0.0);
    default:
        return scale;
    }
}

bool AOSigCnvEditor::GetDouble(int field, double& value)
{
    switch (field) {
    case kOffset:
        value = m_offset;
        return true;
    case kScale:
        value = ScaleToDisplay(m_scale);
        return true;
    case kOutput:
        value = m_output;
        return true;
    case kScaled:
        // Runs the conversion backwards from the voltage: 3 V with an offset of 1 V and a scale of
        // 50 units per volt shows 100 units.
        value = (m_output - m_offset) * ScaleToDisplay(m_scale);
        return true;
    default:
        value = 0.0;
        return false;
    }
}

bool AOSigCnvEditor::GetString(int field, std::string& text)
{
    text.clear();
    if (field != kSource)
        return false;
    const SignalInfo* signal = SignalCategories::GetSignal(m_sourceSignal);
    text = signal ? signal->name : "Unassigned";
    return true;
}

bool AOSigCnvEditor::GetInt(int field, int& value)
{
    if (field != kSource)
        return false;
    value = m_sourceSignal;
    return true;
}

bool AOSigCnvEditor::SetInt(int field, int value)
{
    // A source fits the set-up word's byte.
    if (field != kSource || value < 0 || value > 0xFF)
        return false;
    m_sourceSignal = value;
    // The old scale counts the old source's units per volt and would mean something else for
    // another signal. The reset also happens when the same source is set again.
    m_offset = 0.0;
    m_scale = 0.0;
    // The drive's selection code: the signal's two scope selector words,
    // the second in the upper half.
    if (value >= 1 && value <= 98) {
        const qvx_drive::ScopeSignalRow& row = qvx_drive::SignalsTransfer::GetTableRow(value);
        // With word1 = 0x0005 and word2 = 0x0002 the code is 0x00020005. Ids outside 1 to 98 are
        // not looked up in the table and get code 0.
        m_sourceCode = row.word2 << 16 | row.word1;
    } else {
        m_sourceCode = 0;
    }
    return true;
}

bool AOSigCnvEditor::SetDouble(int field, double value)
{
    if (field == kOffset) {
        // NaN compares false with both limits, so it needs the finite test. The rounding
        // afterwards cannot leave the range, as both limits are whole hundredths; 1.234 becomes
        // 1.23.
        if (!std::isfinite(value) || value < -kOffsetLimit || value > kOffsetLimit) {
            char text[96];
            std::snprintf(text, sizeof text, "%s must be between %g and %g.", "Offset", -kOffsetLimit, kOffsetLimit);
            SetError(text);
            return false;
        }
        // The resolution of the offset is 0.01 V.
        m_offset = std::round(value * 100.0) / 100.0;
        return true;
    }
    if (field == kScale) {
        // Infinity and NaN skip the conversion and are refused below. The typed value and the
        // converted one are both tested for zero, because Apply would turn a stored 0 into gain 0.
        const double scale = std::isfinite(value) ? ScaleFromDisplay(value) : value;
        if (value == 0.0 || !std::isfinite(scale) || scale == 0.0) {
            SetError("Scale cannot be zero.");
            return false;
        }
        m_scale = scale;
        return true;
    }
    return false;
}

bool AOSigCnvEditor::Apply()
{
    CComPtr<IPellix> pellix = Server();
    if (!pellix)
        return false;
    PARAMETER_ERRORS error = PARAMETER_OK;
    LONG word = 0;
    Check(pellix->GetParameterValueInt(kSetupWord, &word, &error));
    // The values the chain may change before the last set, to be put back if
    // the server refuses one of them.
    LONG oldCode = 0;
    double oldGain = 0.0;
    PARAMETER_ERRORS ignored = PARAMETER_OK;
    Check(pellix->GetParameterValueInt(kSourceCodeBase + m_channel, &oldCode, &ignored));
    Check(pellix->GetParameterValueDouble(kGainBase + m_channel, &oldGain, &ignored));
    const LONG oldWord = word;

    // The other channel's byte must survive: with source 0x56, a word of 0x1234 becomes 0x5634 for
    // channel 0 and 0x1256 for channel 1.
    word = m_channel == 0 ? (m_sourceSignal << 8) | (word & 0xFF)
                          : static_cast<LONG>((static_cast<ULONG>(word) & 0xFFFFFF00u) | m_sourceSignal);
    const double gain = m_scale != 0.0 ? 1.0 / m_scale : 0.0;

    // Counts the sets the server accepted, which tells the rollback how far to go. If it refuses
    // the gain, taken is 2 and the word and code go back. The offset comes last and so never needs
    // restoring.
    int taken = 0;
    Check(pellix->SetParameterValueInt(kSetupWord, word, &error));
    if (error == PARAMETER_OK) {
        ++taken;
        Check(pellix->SetParameterValueInt(kSourceCodeBase + m_channel, m_sourceCode, &error));
    }
    if (error == PARAMETER_OK) {
        ++taken;
        Check(pellix->SetParameterValueDouble(kGainBase + m_channel, gain, &error));
    }
    if (error == PARAMETER_OK) {
        ++taken;
        Check(pellix->SetParameterValueDouble(kOffsetBase + m_channel, m_offset, &error));
    }
    if (error != PARAMETER_OK) {
        // Half an output is worse than none: the server's image goes back to
        // what the drive has, and nothing is written.
        if (taken > 0)
            Check(pellix->SetParameterValueInt(kSetupWord, oldWord, &ignored));
        if (taken > 1)
            Check(pellix->SetParameterValueInt(kSourceCodeBase + m_channel, oldCode, &ignored));
        if (taken > 2)
            Check(pellix->SetParameterValueDouble(kGainBase + m_channel, oldGain, &ignored));
        return false;
    }
    // The apply's result is the sets'. Without a drive the two writes go
    // nowhere (the server answers that it sent nothing) and the values stay
    // in the project, as every page applies offline; with a drive the
    // server must send them, the output's block only after the set-up word.
    LONG connected = 0;
    Check(pellix->GetConnectionStatus(&connected));
    for (const LONG code : {kSetupWord, kOutputBlock}) {
        LONG result = 0;
        Check(pellix->WriteParameterToDrive(code, &result));
        if (connected != 0 && result != 1) {
            SetError("The analog output settings were not written: the server did not send them to the drive.");
            return false;
        }
    }
    return true;
}

bool AOSigCnvEditor::ReadOutput()
{
    CComPtr<IPellix> pellix = Server();
    if (!pellix)
        return false;
    PARAMETER_ERRORS error = PARAMETER_OK;
    double value = 0.0;
    Check(pellix->GetParameterValueDouble(kOutputBase + m_channel, &value, &error));
    // The value is the one the server already holds; the drive is asked for a newer one only
    // afterwards. Repeated calls therefore show the result of earlier requests, and a refused read
    // keeps the last voltage.
    if (error == PARAMETER_OK)
        m_output = value;
    LONG result = 0;
    Check(pellix->ReadParameterFromDrive(kOutputBase + m_channel, &result));
    return error == PARAMETER_OK;
}
