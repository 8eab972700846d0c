#pragma once
// The main frame's caption bar: one line of text across the top of the
// document area: start-up's hint, a message, or the connected drive's
// summary (command source, gain set, loops, velocity and position feedback)
// with the values in bold.

#include <string>

#include "interfaces/IPellix.h"
#include "platform/ui/CaptionBarEx.h"

class CCaptionBar : public CCaptionBarEx {
public:
    static constexpr UINT kId = 32880;

    // "Gain 0" or "Gain 1" (empty without a drive).
    void SetGainsText(const std::string& text) { m_gainsText = text; }
    // The command text from the effective command source, overridden by the
    // active mode's command source control and by a running phase detection.
    void SetCommandSource(int source, DWORD stateWord, const ActiveDriveMode& mode, bool phaseDetectActive);
    void SetLoops(DWORD stateWord);
    void SetVelocityFeedback(int source, int optionCode);
    void SetPositionFeedback(int source, int optionCode);
    // The five texts on one line, values in bold; repaints at once.
    void ShowDriveSummary();
    // The text in bold instead of the summary.
    void ShowMessage(const std::string& text);

    const std::string& GetGainsText() const { return m_gainsText; }
    const std::string& GetCommandText() const { return m_commandText; }
    const std::string& GetLoopsText() const { return m_loopsText; }
    const std::string& GetVelocityFeedbackText() const { return m_velocityFeedbackText; }
    const std::string& GetPositionFeedbackText() const { return m_positionFeedbackText; }

private:
    std::string m_gainsText;
    std::string m_commandText;
    std::string m_loopsText;
    std::string m_velocityFeedbackText;
    std::string m_positionFeedbackText;
};
