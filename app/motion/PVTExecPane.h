#pragma once

// The PVT page of the Motion Panel: opens a ".pvt" file of position,
// velocity and time points, hands them to the application's PVT commander
// and plays them once (Run) or over and over (Repeat), keeping the drive's
// point buffer topped up on its timer; Home and Halt as every execution pane.

#include <string>

#include "app/motion/ExecutionPane.h"

namespace qvx_drive {
class PVTCommander;
}

class CPVTExecPane : public CExecutionPane {
    DECLARE_MESSAGE_MAP()

public:
    static constexpr UINT kTimerId = 213;
    static constexpr UINT kPeriod = 500;
    static constexpr double kLookAhead = 750.0;

    explicit CPVTExecPane(CWnd* parent = nullptr);

    int GetTemplateId() override;
    void OnInitPane() override;
    bool IsReady() const { return m_ready; }
    // The name of the loaded file without its folder (empty for none).
    const std::string& GetFileName() const { return m_fileName; }

    void OnOpenFile();
    void OnRun();
    void OnRepeat();
    void OnUpdateHalt(CCmdUI* pCmdUI);
    void OnUpdateRun(CCmdUI* pCmdUI);
    void OnUpdateRepeat(CCmdUI* pCmdUI);

protected:
    void Halt() override;
    void TickOperation() override;

private:
    static qvx_drive::PVTCommander* Commander();
    bool CanRun();
    void Start(bool repeat);
    void ShowFileName();

    std::string m_fileName;
    bool m_ready = false;
    // Whether the running profile was seen active, and the ticks since the
    // start that did not see it.
    bool m_seenActive = false;
    int m_quietTicks = 0;
};
