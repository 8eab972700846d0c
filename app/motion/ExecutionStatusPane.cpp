/*
 * Polls the connected drive on a timer and shows the results in a three-column list of names,
 * values and units. OnInitDialog starts the timer, joins the drive data users and builds the list;
 * a tick then collects the row texts and writes them together at the end. Suspending stops the
 * polling and marks the engine row, and resuming restarts it when the drive is online. m_listed
 * guards access to the list, so unit texts may be set before the dialog exists.
 */
#include "app/motion/ExecutionStatusPane.h"

#include <cmath>
#include <cstdio>
#include <exception>

#include "app/connection/COMDriveAdapter.h"
#include "app/framework/controls/DriveDataUserList.h"
#include "app/framework/editing/EditingServices.h"
#include "app/framework/userunits/UserUnitsTranslation.h"
#include "app/model/DriveModel.h"
#include "app/model/MotionEngineSettings.h"
#include "app/model/MotionSection.h"
#include "app/model/PowerBoard.h"
#include "app/model/PowerStageSection.h"
#include "app/model/transfer/ClassTransfer.h"
#include "app/model/transfer/TransferManager.h"
#include "app/resources/MotionPanelResources.h"
#include "app/units/NumberFormatter.h"
#include "platform/com/ComError.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/MessageBoxService.h"

using namespace kv_resources;

namespace {

constexpr int kOperationalStatus = 0x200000;
constexpr int kPositionCode = 0x3B0000;
constexpr int kFollowingErrorCode = 0x3B0003;
constexpr int kVelocityCode = 0x320001;
constexpr int kCurrentCode = 0x20002;
constexpr int kPowerBoardClass = 33;
constexpr int kMotionEngineClass = 24;

// Indexed by the Row enum, so the order here must follow it: entry 3, "Error", is the kError row.
// A new row needs an entry in both places.
constexpr const char* kRowNames[] = {"Position", "Velocity", "Torque", "Error", "Engine"};

std::string Significant(double value, int digits)
{
    std::string text;
    NumberFormatter::Instance().FormatSignificant(value, digits, text);
    return text;
}

CComPtr<IPellix> Server()
{
    // The pointer stays null without editing services, and Tick takes that as offline rather than
    // as a failure.
    CComPtr<IPellix> pellix;
    if (IEditingServices* services = GetEditingServices())
        services->GetPellix(pellix);
    return pellix;
}

int32_t ReadInt(IPellix* pellix, int code)
{
    LONG value = 0;
    PARAMETER_ERRORS error{};
    // A failed call throws instead of returning the zero set above, so a failure can't pass for a
    // real reading. OnTimer catches the exception.
    qvx::com::ThrowIfFailed(pellix->GetParameterValueInt(code, &value, &error));
    return value;
}

double ReadDouble(IPellix* pellix, int code)
{
    DOUBLE value = 0.0;
    PARAMETER_ERRORS error{};
    qvx::com::ThrowIfFailed(pellix->GetParameterValueDouble(code, &value, &error));
    return value;
}

void QueueRead(IPellix* pellix, int code)
{
    LONG result = 0;
    qvx::com::ThrowIfFailed(pellix->ReadParameterFromDrive(static_cast<ULONG>(code), &result));
}

}  // namespace

BEGIN_MESSAGE_MAP(CExecutionStatusPane, CDialog)
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CExecutionStatusPane::CExecutionStatusPane(CWnd* parent) : CDialog(IDD_EXEC_STATUS, parent)
{
    RegisterMotionPanelResources();
}

CExecutionStatusPane::~CExecutionStatusPane()
{
    // OnDestroy removes the pane too; this covers a pane whose window was never created or
    // destroyed. The Exists test keeps the destructor from asking for a list that is not there.
    if (DriveDataUserList::Exists())
        DriveDataUserList::Instance()->Remove(this);
}

CListCtrl* CExecutionStatusPane::List() const
{
    return GetDlgItemAs<CListCtrl>(IDC_ST_LIST);
}

BOOL CExecutionStatusPane::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    StartTimer();
    DriveDataUserList::Instance()->Add(this);
    if (CListCtrl* list = List()) {
        list->InsertColumn(0, "", LVCFMT_LEFT, 60);
        list->InsertColumn(1, "", LVCFMT_RIGHT, 80);
        list->InsertColumn(2, "", LVCFMT_LEFT, 40);
        for (int row = 0; row < kRowCount; ++row)
            list->InsertItem(row, kRowNames[row]);
        // Must be set before SetUnitTexts, which returns early without it. The call then shows the
        // texts that were stored before the list existed.
        m_listed = true;
        SetUnitTexts(m_positionUnit, m_velocityUnit);
    }
    return result;
}

void CExecutionStatusPane::SetUnitTexts(const std::string& position, const std::string& velocity)
{
    m_positionUnit = position;
    m_velocityUnit = velocity;
    if (!m_listed)
        return;
    CListCtrl* list = List();
    list->SetItemText(kPosition, 2, position);
    list->SetItemText(kError, 2, position);
    list->SetItemText(kVelocity, 2, velocity);
    list->SetItemText(kTorque, 2, "%");
}

std::string CExecutionStatusPane::GetValueText(int row) const
{
    CListCtrl* list = m_listed ? List() : nullptr;
    return list != nullptr ? list->GetItemText(row, 1) : std::string();
}

std::string CExecutionStatusPane::GetUnitText(int row) const
{
    CListCtrl* list = m_listed ? List() : nullptr;
    return list != nullptr ? list->GetItemText(row, 2) : std::string();
}

std::string CExecutionStatusPane::FormatPosition(double value)
{
    // Infinity and NaN have no integer value, so they must not reach llround.
    if (!std::isfinite(value))
        return Significant(value, 4);
    // Past the range of a 64-bit integer the significant digits say it all.
    if (std::fabs(value) >= 9.0e18)
        return Significant(value, 4);
    char text[32];
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(std::llround(value)));
    const std::string rounded = text;
    // A minus sign takes one character, hence the higher limit for negative values. For example
    // 1234.6 rounds to "1235", which has four characters and is kept, while 12.34 rounds to "12"
    // and is shown with four significant digits instead. -123.4 gives "-123", four characters
    // where five are needed, so it too gets significant digits.
    const std::size_t least = value < 0.0 ? 5 : 4;
    return rounded.size() < least ? Significant(value, 4) : rounded;
}

std::string CExecutionStatusPane::EngineText(int status)
{
    const std::string_view text = qvx_drive::MotionEngineSettings::GetStatusText(status);
    return text.empty() ? std::string("Unknown") : std::string(text);
}

void CExecutionStatusPane::SetRow(int row, const std::string& value)
{
    if (m_listed)
        List()->SetItemText(row, 1, value);
}

void CExecutionStatusPane::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kTimerId) {
        CDialog::OnTimer(nIDEvent);
        return;
    }
    // A hidden panel shows nothing: its ticks neither read the drive nor
    // report (the timer keeps running and the values come back when shown).
    if (!IsWindowVisible())
        return;
    std::string failure;
    try {
        Tick();
        m_reported = false;
        return;
    } catch (const _com_error& error) {
        failure = error.Description();
    } catch (const std::exception& error) {
        failure = error.what();
    }
    // The timer keeps running; one report until a tick succeeds again.
    if (!m_reported) {
        // Set before the box opens, so a tick that fails while it is still on screen does not open
        // another.
        m_reported = true;
        AfxMessageBox(failure.empty() ? std::string("Reading the drive status failed.") : failure,
                      MB_OK | MB_ICONERROR);
    }
}

void CExecutionStatusPane::Tick()
{
    CComPtr<IPellix> pellix = Server();
    bool online = false;
    if (pellix) {
        LONG status = 0;
        qvx::com::ThrowIfFailed(pellix->GetConnectionStatus(&status));
        // The drive counts as online when the server reports a connection and the operational
        // status is above 3; a status of 3 or less leaves the rows blank.
        if (status != 0)
            online = ReadInt(pellix, kOperationalStatus) > 3;
    }
    // The texts start empty and reach the list only after the last read. Offline, this blanks the
    // rows; when a read throws halfway, the list keeps the previous tick's values instead of a mix
    // of old and new.
    std::string values[kRowCount];
    if (online) {
        CUserUnitsTranslation* units = GetUserUnitsTranslation();
        const auto display = [units](double v) { return units != nullptr ? units->ToDisplayPosition(v) : v; };
        values[kPosition] = FormatPosition(display(ReadInt(pellix, kPositionCode)));
        // Queued after the cached value has been taken, so the tick does not wait for the drive.
        // The reads below follow the same order.
        QueueRead(pellix, kPositionCode);
        values[kError] = Significant(display(ReadInt(pellix, kFollowingErrorCode)), 4);
        QueueRead(pellix, kFollowingErrorCode);
        const double velocity = ReadDouble(pellix, kVelocityCode);
        values[kVelocity] = Significant(units != nullptr ? units->ToDisplayVelocity(velocity) : velocity, 4);
        QueueRead(pellix, kVelocityCode);

        IEditingServices* services = GetEditingServices();
        qvx_drive::TransferManager* manager = services != nullptr ? services->GetTransferManager() : nullptr;
        qvx_drive::DriveModel* drive = manager != nullptr ? manager->GetDriveModel() : nullptr;
        if (drive != nullptr) {
            // The rated current comes from the drive model, so the power board's transfer is
            // ensured before the model is read.
            manager->EnsureTransfer(kPowerBoardClass);
            const double rated = drive->GetPowerStage().GetPowerBoard().GetRatedContinuousCurrent();
            // Without a rated current there is no percentage to show.
            if (rated > 0.0)
                values[kTorque] = Significant(ReadDouble(pellix, kCurrentCode) * 100.0 / rated, 3);
            QueueRead(pellix, kCurrentCode);
            manager->EnsureTransfer(kMotionEngineClass);
            if (qvx_drive::ClassTransfer* engine = manager->FindTransfer(kMotionEngineClass)) {
                // The engine status goes through the model: the transfer fills it, the text is
                // taken from it, and then the next read is requested.
                engine->ReadIntoModel(0);
                values[kEngine] = EngineText(drive->GetMotion().GetMotionEngine().GetStatus());
                engine->ReadFromDrive(false);
            }
        }
    }
    for (int row = 0; row < kRowCount; ++row)
        SetRow(row, values[row]);
    UpdateData(FALSE);
}

void CExecutionStatusPane::StartTimer()
{
    if (m_timer == 0 && GetSafeHwnd() != nullptr)
        m_timer = SetTimer(kTimerId, kPeriod);
}

void CExecutionStatusPane::StopTimer()
{
    if (m_timer == 0)
        return;
    if (GetSafeHwnd() != nullptr)
        KillTimer(kTimerId);
    m_timer = 0;
}

void CExecutionStatusPane::SuspendDriveData()
{
    StopTimer();
    // The other rows keep their last values. With the timer stopped, this text stays until a tick
    // after ResumeDriveData rewrites the row.
    SetRow(kEngine, "Disconnected");
    UpdateData(FALSE);
}

void CExecutionStatusPane::ResumeDriveData(bool online)
{
    if (online)
        StartTimer();
}

void CExecutionStatusPane::OnDestroy()
{
    // Runs while the window still exists, since stopping the timer and writing the engine row both
    // need it.
    SuspendDriveData();
    if (DriveDataUserList::Exists())
        DriveDataUserList::Instance()->Remove(this);
    CDialog::OnDestroy();
}
