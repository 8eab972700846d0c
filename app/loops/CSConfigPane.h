#pragma once

// The base of the small panes that set up one source of the drive
// configuration in place of a host's hidden placeholder: the command source of
// a configuration (analog input, interface input, encoder following, PWM and
// direction, step and direction, host library) and, with the same panes, the
// position-loop and velocity-loop feedback, the current limiter input and the
// motor temperature input. The panes edit the edited drive model; their
// editors, the host or direct server calls write the drive.
//
// Host protocol: construct without a parent; set the two model pointers (and
// the analog and interface panes' SourceTarget); create the window from
// GetTemplateId as a child of the host, place it over the placeholder and
// register it with CQVXSetupView::AddChildPane. When the user picks another
// source type, ClearSource, close and destroy the pane, then make the next.
//
// Notices to the host window: WM_REFRESH_ENABLES (posted) and WM_DATA_CHANGED
// with wParam 1 (sent).

#include <string>

#include "app/framework/editing/QVXEditPane.h"
#include "interfaces/IPellix.h"
#include "platform/com/ComError.h"

namespace qvx_drive {
class CommandConfiguration;
class ControlSignal;
class ControlSource;
class DriveConfigurationSettings;
}  // namespace qvx_drive

// Where the analog and interface input panes write their source.
namespace SourceTarget {
enum : int {
    None = 0,
    FirstConfigurationCommand = 1,
    SecondConfigurationCommand = 2,
    PositionFeedback = 3,
    VelocityFeedback = 4,
    CurrentLimiterInput = 5,
    MotorTemperatureInput = 6,
    ConfigurationSlot0 = 7,
};
// The slot each target writes: slot 0 of the pane's command configuration
// for targets 1 and 2, the drive configuration's slot for 3 to 7; entry 0 is
// never used (target 0 writes nothing).
inline constexpr int kSlots[8] = {10, 0, 0, 3, 4, 1, 2, 0};
// The target's slot; -1 for target 0 or one outside the table.
int SlotOf(int target);
bool IsCommandTarget(int target);
}  // namespace SourceTarget

class CQVXResourceInputs;
class CSelectableCheckListBox;

class CCSConfigPane : public CQVXEditPane {
    DECLARE_MESSAGE_MAP()

public:
    CCSConfigPane(UINT templateId, CWnd* parent);

    // Set by the host before the window exists; never owned.
    void SetDriveConfiguration(qvx_drive::DriveConfigurationSettings* settings) { m_driveConfiguration = settings; }
    void SetCommandConfiguration(qvx_drive::CommandConfiguration* configuration)
    {
        m_commandConfiguration = configuration;
    }
    qvx_drive::DriveConfigurationSettings* GetDriveConfiguration() const { return m_driveConfiguration; }
    qvx_drive::CommandConfiguration* GetCommandConfiguration() const { return m_commandConfiguration; }

    // The pane's data shown again; the host's refresh pass runs it.
    virtual void Refresh() = 0;
    void ShowData() final { Refresh(); }
    // An empty source where the pane writes, so that leaving a source type
    // leaves no stale source behind.
    virtual void ClearSource() = 0;

protected:
    // The window the pane reports to: its parent.
    CWnd* Host() const { return GetParent(); }
    // WM_REFRESH_ENABLES posted to the host.
    void PostRefreshEnables();
    // WM_DATA_CHANGED with wParam 1 sent to the host.
    void SendModified();

    // The application's server (null without one) and whether a drive is
    // connected; a failed call raises the COM error.
    static CComPtr<IPellix> Pellix();
    static bool IsConnected();
    static bool HasExclusiveAccess();

    // Item data of the input lists and their check states.
    static constexpr DWORD_PTR kSelectable = 1;
    static constexpr DWORD_PTR kNotSelectable = 0;
    static constexpr int kFree = 0;
    static constexpr int kTicked = 1;
    static constexpr int kUnavailable = 2;

    // The input's function (a CQVXResourceInputs row) and the configuration
    // it was found in: configuration `first` (0 or 1), then the other when
    // the input serves nothing there.
    static void FindFunction(CQVXResourceInputs& inputs, int input, int first, int& function, int& found,
                             std::string& text);
    // Fills the emptied list with one item per input of the table: a free
    // input selectable and not ticked; an input that serves the target
    // selectable and ticked (a command only when it is the edited
    // configuration's); an input that serves the other configuration's
    // command selectable for the command targets; every other assigned
    // input unavailable.
    static void FillInputList(CSelectableCheckListBox& list, CQVXResourceInputs& inputs, int target);

    qvx_drive::DriveConfigurationSettings* m_driveConfiguration = nullptr;
    qvx_drive::CommandConfiguration* m_commandConfiguration = nullptr;
};

// The display name of a board signal by its kind and index ("Analog Input 1",
// "Capture C", "Aux Encoder"); a kind or index without a name (kind 4, kind
// 10 above index 3, kinds outside 0 to 15) leaves the text as it was.
void GetControlSignalName(const qvx_drive::ControlSignal& signal, std::string& text);
void GetControlSignalName(int kind, int index, std::string& text);

// The name of a source that blocks another: an auxiliary encoder is "Aux
// Feedback" when it serves as feedback, else "Encoder Following"; PWM and
// direction and step and direction sources by their names; any other kind
// leaves the text as it was.
void GetCommandSourceSignalName(const qvx_drive::ControlSource& source, int usedAsFeedback, std::string& text);

// A failed server call inside a pane's handler, shown to the user.
void ReportSourcePaneError(const _com_error& error);
