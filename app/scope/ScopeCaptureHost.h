#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/UiDefs.h"

class CUserUnitsTranslation;

namespace kv_scope {

// The page values saved when the view closes.
struct ScopePageValues {
    int32_t triggerSource = 75;
    int32_t timeBase = 1;
    double triggerLevel = 0.0;
    int32_t scaleValue = 1;
};

// What the engine asks of the view and its settings page. Methods marked
// "any thread" are called from the capture thread too.
class IScopeCaptureHost {
public:
    virtual ~IScopeCaptureHost() = default;
    // any thread
    virtual int32_t TriggerMode() = 0;
    virtual int32_t AcquisitionRange() = 0;
    virtual void RunStateChanged() = 0;
    virtual void PlotBlockPosted() = 0;
    virtual void CaptureFailed(const std::string& text) = 0;
    // user-interface thread
    virtual int32_t Slope() = 0;
    virtual int32_t TriggerPosition() = 0;
    virtual ScopePageValues PageValues() = 0;
    virtual void SetPlotChannels(const std::vector<COLORREF>& colours) = 0;
    virtual void ClearPlot() = 0;
    virtual void ShowOffline(bool shown) = 0;
    virtual void ShowMessage(const std::string& text) = 0;
    // The chosen path, or nothing when the user cancelled.
    virtual std::optional<std::string> AskCaptureFile(const std::string& filter, const std::string& extension) = 0;
    virtual void SetCaptureButtonText(const std::string& text) = 0;
    virtual std::string CompanyName() = 0;
    virtual CUserUnitsTranslation* UserUnits() = 0;
    // Timer ids as the host gave them (0: none).
    virtual int32_t StartTimer(int32_t id, int32_t milliseconds) = 0;
    virtual void KillTimer(int32_t id) = 0;
};

}  // namespace kv_scope
