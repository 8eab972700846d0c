/*
 * Turns drive codes and state bits into the short texts of the caption bar and puts them on one
 * line. The setters only store their text, so nothing changes on screen until ShowDriveSummary
 * joins the stored texts and repaints. ShowMessage replaces the line but leaves the stored texts
 * alone, so a later ShowDriveSummary brings the summary back.
 */
#include "app/shell/CaptionBar.h"

namespace {

// Bold on and off in a caption text.
constexpr char kBold = '\b';

bool IsResolverOption(int optionCode)
{
    return optionCode == 1 || optionCode == 4 || optionCode == 5;
}

// The sources both feedback texts share: interface inputs 5 to 8 and 1 to 4,
// analog inputs 1 to 4; empty for any other source.
std::string SharedSourceText(int source)
{
    // The offset maps the code range onto the printed number: 8 gives 8 - 8 + 5 = 5 and 11 gives
    // 8.
    if (source >= 8 && source <= 11)
        return "Interface Input " + std::to_string(source - 8 + 5);
    if (source >= 20 && source <= 23)
        return "Analog Input " + std::to_string(source - 20 + 1);
    // The lower interface inputs have the higher codes: 24 gives Interface Input 1, 27 gives 4.
    if (source >= 24 && source <= 27)
        return "Interface Input " + std::to_string(source - 24 + 1);
    return {};
}

}  // namespace

void CCaptionBar::SetCommandSource(int source, DWORD stateWord, const ActiveDriveMode& mode, bool phaseDetectActive)
{
    std::string text;
    switch (source) {
    case 0:
        text = "No Command";
        break;
    case 1:
        text = "Waveform Generator";
        break;
    case 16:
    case 17:
        // Windows user-interface text takes a single ampersand as a shortcut-key mark, so a
        // literal one is written twice.
        text = "PWM && Direction";
        break;
    case 18:
        text = "Encoder Following";
        break;
    case 19:
        text = "PVT";
        break;
    case 28:
        // Source 28 has two meanings; bit 0x100 of the state word tells them apart.
        text = (stateWord & 0x100) ? "Encoder Following" : "Network";
        break;
    case 30:
        text = "Step && Direction";
        break;
    default:
        text = SharedSourceText(source);
        if (text.empty())
            text = "Unknown";
        break;
    }
    // Runs after the source switch so that a special mode replaces the text found there; other
    // values keep it. Phase detection is tested last and therefore wins over both.
    switch (static_cast<int>(mode.CommandSourceControl)) {
    case 14:
        text = "Flux Reference";
        break;
    case 15:
        text = "AutoComm";
        break;
    case 16:
    case 18:
        text = "Base Motion";
        break;
    case 17:
        text = "Motion Engine";
        break;
    default:
        break;
    }
    if (phaseDetectActive)
        text = "Phase Detect";
    m_commandText = text;
}

void CCaptionBar::SetLoops(DWORD stateWord)
{
    // The two bits are independent: 0x5 gives "Position around Velocity", 0x4 "Position around
    // Current", 0x1 "Velocity", and neither bit "Current".
    const bool position = (stateWord & 0x4) != 0;
    const bool velocity = (stateWord & 0x1) != 0;
    if (position) {
        m_loopsText = velocity ? "Position around Velocity" : "Position around Current";
    } else {
        m_loopsText = velocity ? "Velocity" : "Current";
    }
}

void CCaptionBar::SetVelocityFeedback(int source, int optionCode)
{
    std::string text;
    switch (source) {
    case 4:
        text = IsResolverOption(optionCode) ? "Resolver" : "Motor Encoder";
        break;
    case 29:
        text = "Hall Velocity";
        break;
    case 34:
        text = "Voltage Mode";
        break;
    default:
        text = SharedSourceText(source);
        break;
    }
    m_velocityFeedbackText = text.empty() ? "Unknown" : text;
}

void CCaptionBar::SetPositionFeedback(int source, int optionCode)
{
    std::string text;
    switch (source) {
    case 7:
        text = IsResolverOption(optionCode) ? "Resolver" : "Motor Encoder";
        break;
    case 18:
        text = "Auxiliary Encoder";
        break;
    default:
        text = SharedSourceText(source);
        break;
    }
    m_positionFeedbackText = text.empty() ? "Unknown" : text;
}

void CCaptionBar::ShowDriveSummary()
{
    // The same character switches bold on and off, so each value needs it on both sides; with one
    // missing, the labels after it would turn bold.
    auto bold = [](const std::string& value) { return kBold + value + kBold; };
    const std::string line = "  Command : " + bold(m_commandText) + "     |     Gains : " + bold(m_gainsText) +
                             "     |     Loops : " + bold(m_loopsText) +
                             "     |     Velocity FB : " + bold(m_velocityFeedbackText) +
                             "     |     Position FB : " + bold(m_positionFeedbackText);
    SetText(line, BarElementAlignment::ALIGN_LEFT);
    RedrawWindow();
}

void CCaptionBar::ShowMessage(const std::string& text)
{
    // The std::string comes first on purpose: a plain literal plus kBold would be pointer
    // arithmetic, not joined text.
    SetText(std::string("  ") + kBold + text + kBold, BarElementAlignment::ALIGN_LEFT);
    RedrawWindow();
}
