/*
 * Loads a point file into the PVT commander and runs it once or repeatedly from a toolbar. Opening
 * a file replaces the commander's points; starting a run records the operation and starts the
 * timer, whose ticks refill the drive until the motion is no longer active. Halt serves both the
 * user's stop and the natural end of a run, and returns the pane to idle. The commander is fetched
 * anew for each action and may be null, so every path tests it before use.
 */
#include "app/motion/PVTExecPane.h"

#include <exception>

#include "app/framework/userunits/UserUnitsTranslation.h"
#include "app/model/commander/PVTCommander.h"
#include "app/motion/MotionPanelServices.h"
#include "app/motion/PvtFile.h"
#include "app/resources/MotionPanelResources.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/FileDialogService.h"

using namespace kv_resources;

namespace {

constexpr UINT kButtons[] = {ID_MOTION_HOME, ID_MOTION_HALT, ID_SEPARATOR, ID_PVT_RUN, ID_PVT_REPEAT};
// Pairs of description and pattern separated by bars, with a double bar ending the list, as MFC
// file dialogs expect.
constexpr const char* kFilter = "PVT Files (*.pvt)|*.pvt|All Files (*.*)|*.*||";
constexpr const char* kReadError = "Error reading PVT data from file.";

std::string BaseName(const std::string& path)
{
    // "/data/a.pvt" gives "a.pvt"; a path without a slash is returned whole.
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// Home and Halt have no command entry here, so MFC's routing goes on to look for their handlers in
// the map of CExecutionPane.
BEGIN_MESSAGE_MAP(CPVTExecPane, CExecutionPane)
ON_BN_CLICKED(IDC_PV_OPEN, &CPVTExecPane::OnOpenFile)
ON_COMMAND(ID_PVT_RUN, &CPVTExecPane::OnRun)
ON_COMMAND(ID_PVT_REPEAT, &CPVTExecPane::OnRepeat)
ON_UPDATE_COMMAND_UI(ID_MOTION_HALT, &CPVTExecPane::OnUpdateHalt)
ON_UPDATE_COMMAND_UI(ID_PVT_RUN, &CPVTExecPane::OnUpdateRun)
ON_UPDATE_COMMAND_UI(ID_PVT_REPEAT, &CPVTExecPane::OnUpdateRepeat)
END_MESSAGE_MAP()

CPVTExecPane::CPVTExecPane(CWnd* parent) : CExecutionPane(IDD_PVT_EXEC, parent, kTimerId, kPeriod) {}

int CPVTExecPane::GetTemplateId()
{
    return IDD_PVT_EXEC;
}

void CPVTExecPane::OnInitPane()
{
    m_ready = SetUpToolBar(IDR_MOTION_EXEC_BAR, IDB_PVT_EXEC, IDB_PVT_EXEC_HOT, IDB_PVT_EXEC_DISABLED, kButtons,
                           static_cast<int>(std::size(kButtons)));
}

qvx_drive::PVTCommander* CPVTExecPane::Commander()
{
    IMotionPanelServices* services = GetMotionPanelServices();
    return services != nullptr ? services->GetPVTCommander() : nullptr;
}

void CPVTExecPane::ShowFileName()
{
    SetDlgItemText(IDC_PV_FILE, m_fileName);
}

void CPVTExecPane::OnOpenFile()
{
    Guarded("Open PVT File", [this] {
        qvx_drive::PVTCommander* commander = Commander();
        // The old points go before the dialog opens, so points of two files never mix in the
        // commander.
        if (commander != nullptr)
            commander->ClearPoints();
        FileDialogRequest request;
        request.open = true;
        request.defaultExt = "pvt";
        request.filter = kFilter;
        request.flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST;
        std::string path;
        if (!GetFileDialogService().ChooseFile(this, request, path))
            return;
        m_fileName = BaseName(path);
        // Starts as a refusal: without a commander the file is not read, and the choice ends in
        // the same error message as an unreadable file.
        kv_motion::PvtReadResult result = kv_motion::PvtReadResult::kRefused;
        if (commander != nullptr) {
            CUserUnitsTranslation* units = GetUserUnitsTranslation();
            kv_motion::PvtUnits conversion;
            // Without a translation both conversion functions stay unset, and ReadPvtFile gets the
            // structure in that state.
            if (units != nullptr) {
                conversion.toDrivePosition = [units](double v) { return units->ToDrivePosition(v); };
                conversion.toDriveVelocity = [units](double v) { return units->ToDriveVelocity(v); };
            }
            result = kv_motion::ReadPvtFile(path, conversion, [commander](const qvx_drive::PVTCommander::Point& p) {
                return commander->AddPoint(p);
            });
        }
        if (result != kv_motion::PvtReadResult::kRead) {
            // A read can fail after some points were already added; clearing them keeps a partial
            // profile from being run.
            if (commander != nullptr)
                commander->ClearPoints();
            ShowMessage(kReadError);
            m_fileName.clear();
        }
        ShowFileName();
    });
}

bool CPVTExecPane::CanRun()
{
    qvx_drive::PVTCommander* commander = Commander();
    // The tests run left to right and stop at the first failure, so the commander is known to
    // exist by the time CanRunPvt is called.
    return GetOperation() == 0 && commander != nullptr && HasExclusiveAccess() && IsDriveEnabled() &&
           commander->CanRunPvt();
}

void CPVTExecPane::OnUpdateHalt(CCmdUI* pCmdUI)
{
    // Homing is decided before the commander is asked, so an exception from the commander cannot
    // disable Halt while the axis is homing.
    bool enable = GetOperation() == ID_MOTION_HOME;
    try {
        qvx_drive::PVTCommander* commander = Commander();
        enable = enable || (commander != nullptr && commander->IsPvtActive());
    } catch (const std::exception&) {
    }
    pCmdUI->Enable(enable ? TRUE : FALSE);
}

void CPVTExecPane::OnUpdateRun(CCmdUI* pCmdUI)
{
    bool enable = false;
    try {
        // An exception leaves the button disabled, as enable is still false.
        enable = CanRun();
    } catch (const std::exception&) {
    }
    pCmdUI->Enable(enable ? TRUE : FALSE);
}

void CPVTExecPane::OnUpdateRepeat(CCmdUI* pCmdUI)
{
    bool enable = false;
    try {
        // The second Commander call is used without a test because CanRun has just found it
        // non-null. Repeat also asks for a profile that ends where it starts, since the last point
        // is followed by the first again.
        enable = CanRun() && Commander()->EndsAtStart();
    } catch (const std::exception&) {
    }
    pCmdUI->Enable(enable ? TRUE : FALSE);
}

void CPVTExecPane::Start(bool repeat)
{
    qvx_drive::PVTCommander* commander = Commander();
    if (GetOperation() != 0 || commander == nullptr)
        return;
    // The repeat choice is set on both kinds of start, so a Run after a Repeat does not inherit
    // the old setting.
    commander->SetRepeat(repeat);
    if (!commander->Start())
        return;
    // Reached only once the commander has started; a refused start leaves the pane idle with no
    // timer. The counters are reset before the timer starts, so no tick sees values from the
    // previous run.
    SetOperation(repeat ? ID_PVT_REPEAT : ID_PVT_RUN);
    m_seenActive = false;
    m_quietTicks = 0;
    StartTimer();
}

void CPVTExecPane::OnRun()
{
    Guarded("Run", [this] { Start(false); });
}

void CPVTExecPane::OnRepeat()
{
    Guarded("Repeat", [this] { Start(true); });
}

void CPVTExecPane::Halt()
{
    // Homing has its own stop, and the PVT commander is left out of it.
    if (GetOperation() == ID_MOTION_HOME) {
        HaltHoming();
        return;
    }
    qvx_drive::PVTCommander* commander = Commander();
    if (commander == nullptr) {
        if (GetOperation() == 0)
            return;
        StopTimer();
        SetOperation(0);
        HaltNotSent();
    }
    // The stop quick-stops a motion it sees running: the drive's mode
    // as it is now. With nothing run from here and nothing running, the
    // drive's mode is left alone.
    commander->Execute();
    // A run started here is stopped even if the drive no longer reports it active; a motion not
    // started here is stopped only while it is active.
    if (GetOperation() != 0 || commander->IsPvtActive())
        commander->StopPvt();
    StopTimer();
    SetOperation(0);
}

void CPVTExecPane::TickOperation()
{
    qvx_drive::PVTCommander* commander = Commander();
    // The drive's mode as it is now: the run is active only while the drive
    // still takes its command from the interpolator.
    if (commander != nullptr)
        commander->Execute();
    // Each active tick clears the quiet count and tops up the points, so the refill has to outlast
    // the time to the next tick.
    if (commander != nullptr && commander->IsPvtActive()) {
        m_seenActive = true;
        m_quietTicks = 0;
        commander->Refill(kLookAhead);
        return;
    }
    // The drive reports a started motion with its next status: a run not
    // yet seen running gets one more tick before it counts as ended.
    if (commander != nullptr && !m_seenActive && ++m_quietTicks < 2) {
        // After a start, the first tick without motion counts 1 and still refills; the second
        // counts 2 and falls through to Halt. Once motion has been seen, a single quiet tick is
        // enough.
        commander->Refill(kLookAhead);
        return;
    }
    // Also reached when the commander has gone. The operation is still set at the end of a run, so
    // Halt sends the stop as well as clearing the timer.
    Halt();
}
