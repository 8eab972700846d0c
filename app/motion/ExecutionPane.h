#pragma once

// What the four execution panes of the Motion Panel share: the running
// operation (0 when idle, else the command that started it), the completion
// timer, homing with its Home and Halt rules, and the pane toolbar whose
// commands and command states reach the pane.
//
// Every command and timer tick runs guarded: a server failure inside it is
// reported once, and the pane's Halt runs so that the drive is left halted
// or idle.

#include <functional>
#include <memory>
#include <string>

#include "app/framework/controls/PaneToolBar.h"
#include "app/framework/editing/QVXSetupPane.h"

class CCmdUI;
class CDynMoveEditPane;

namespace qvx_drive {
class HomeCommander;
class Index;
class MotionEngineCommander;
class RelativeIndex;
}  // namespace qvx_drive

class CExecutionPane : public CQVXSetupPane {
    DECLARE_MESSAGE_MAP()

public:
    static constexpr const char* kHaltNotSent = "The halt could not be sent to the drive.";
    static constexpr const char* kHomingNotHalted =
        "The drive refused to halt the homing: the axis may still be moving. The pane keeps showing homing; Halt "
        "tries again.";
    static constexpr const char* kHomingNotLeft =
        "The drive refused to leave homing mode: it may still be homing. The pane keeps showing homing and tries "
        "again.";

    // The toolbar is the pane's own (a derived pane may give a derived bar).
    CExecutionPane(UINT templateId, CWnd* parent, UINT timerId, UINT period,
                   std::unique_ptr<CPaneToolBar> toolBar = nullptr);
    ~CExecutionPane() override;

    UINT GetOperation() const { return m_operation; }
    bool IsTimerRunning() const { return m_timer != 0; }
    UINT GetTimerId() const { return m_timerId; }
    CPaneToolBar& GetToolBar() { return *m_toolBar; }
    // Runs the command-state rules of the toolbar's buttons now (the idle
    // pass does the same).
    void UpdateCommands();

    bool Validate() override { return true; }
    bool Apply() override { return true; }
    void ShowData() override {}

    // ---- handlers (message map) ----
    void OnHome();
    void OnUpdateHome(CCmdUI* pCmdUI);
    void OnHaltCommand();
    void OnTimer(UINT_PTR nIDEvent);
    void OnDestroy();

protected:
    // Creates the toolbar inside the pane, makes the pane its owner and
    // moves the other controls down by its height; false when it cannot be
    // made.
    bool SetUpToolBar(UINT resource, UINT cold, UINT hot, UINT disabled, const UINT* ids, int count);

    // The pane's own Halt (the command 32967 runs it, guarded).
    virtual void Halt() = 0;
    // One tick of the completion timer while an operation other than homing
    // runs.
    virtual void TickOperation() {}
    // The timer started or stopped (the index pane locks its list meanwhile).
    virtual void OnTimerStateChanged(bool /*running*/) {}

    // Homing: Halt while homing (true when the homing ended), and one tick.
    // A halt or leave the drive refused keeps the operation and its timer
    // (the next tick tries again) and is told through HaltRefused.
    bool HaltHoming();
    // A halt that could not reach the drive: the drive may still move, so
    // the failure goes to the user (thrown into the guarded handler).
    [[noreturn]] static void HaltNotSent();
    // A halt the drive refused: the drive still runs the operation, so the
    // pane keeps showing it and tells the user why. Told once until a halt
    // goes through or the user (or the panel) asks for Halt again, so that
    // the timer's retries do not repeat it.
    void HaltRefused(const std::string& text);
    // A halt went through: the next refusal is told again.
    void HaltWentThrough() { m_refusalTold = false; }
    void TickHoming();

    void StartTimer();
    void StopTimer();
    void SetOperation(UINT operation) { m_operation = operation; }

    // Runs `body`; a failure is reported (once until a guarded call
    // succeeds) and the pane's Halt runs.
    void Guarded(const char* where, const std::function<void()>& body);
    // Shows an OK message box.
    void ShowMessage(const std::string& text);

    // Creates the embedded motion pane on the hidden placeholder; null when
    // it cannot be made.
    std::unique_ptr<CDynMoveEditPane> CreateDisplayPane();
    // Enables or disables every control of the embedded motion pane.
    static void EnableDisplay(CDynMoveEditPane& pane, bool enable);

    // A relative copy of a relative index with its distance negated; null
    // for any other index.
    static std::unique_ptr<qvx_drive::RelativeIndex> ReversedCopy(const qvx_drive::Index* index);
    static qvx_drive::MotionEngineCommander* Engine();

    // Application state shared by the command rules.
    static bool HasExclusiveAccess();
    static bool IsDriveEnabled();
    static qvx_drive::HomeCommander* Home();
    bool CanStartHoming();

    bool m_homeHalted = false;

private:
    std::unique_ptr<CPaneToolBar> m_toolBar;
    UINT m_timerId;
    UINT m_period;
    UINT_PTR m_timer = 0;
    UINT m_operation = 0;
    bool m_reported = false;
    bool m_refusalTold = false;
};
