/*
 * Runs a serial port scan behind a dialog. The worker in m_scan queues events and posts a message;
 * OnScanEvents then takes the queue on the dialog's thread and moves the results into members and
 * controls. Members are set first and shown by UpdateData(FALSE) afterwards. Starting a scan
 * disables Apply until a drive is found, and each way out waits for the worker before the dialog
 * goes.
 */
#include "app/connection/ScanForAmpDialog.h"

#include <utility>

#include "app/connection/ChannelEditor.h"
#include "app/framework/editing/EditingServices.h"
#include "app/resources/ChannelResources.h"
#include "platform/com/ComError.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/ProgressCtrl.h"

using namespace kv_resources;

BEGIN_MESSAGE_MAP(CScanForAmpDialog, CDialog)
ON_BN_CLICKED(IDC_SCAN_START, &CScanForAmpDialog::OnStart)
ON_BN_CLICKED(IDC_SCAN_APPLY, &CScanForAmpDialog::OnApply)
ON_MESSAGE(WM_SCAN_EVENTS, &CScanForAmpDialog::OnScanEvents)
END_MESSAGE_MAP()

CScanForAmpDialog::CScanForAmpDialog(CWnd* parent)
    : CDialog(IDD_SCAN_FOR_AMP, parent),
      m_scan([this] {
          // The worker's only way to the dialog: a handle-level post, dropped
          // once the window has gone.
          if (HWND target = m_target.load())
              ::PostMessage(target, WM_SCAN_EVENTS);
      })
{
    EnsureChannelResources();
}

CScanForAmpDialog::~CScanForAmpDialog()
{
    // Cleared first so that the worker finds no window to post to; the wait then keeps it from
    // outliving the members its callback reads.
    m_target.store(nullptr);
    m_scan.Cancel();
    m_scan.Wait();
}

void CScanForAmpDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SCAN_START_PORT, m_startCombo);
    DDX_Control(pDX, IDC_SCAN_END_PORT, m_endCombo);
    DDX_Text(pDX, IDC_SCAN_ADDRESS, m_address);
    DDX_Text(pDX, IDC_SCAN_RATE, m_baud);
    DDX_Text(pDX, IDC_SCAN_PORT, m_port);
    DDX_Text(pDX, IDC_SCAN_STATUS, m_status);
    DDX_CBString(pDX, IDC_SCAN_START_PORT, m_startPort);
    DDX_CBString(pDX, IDC_SCAN_END_PORT, m_endPort);
}

BOOL CScanForAmpDialog::OnInitDialog()
{
    // Set before a scan can start, since the callback drops its message while the target is null.
    m_target.store(GetSafeHwnd());
    if (auto* progress = GetDlgItemAs<CProgressCtrl>(IDC_SCAN_PROGRESS)) {
        progress->SetRange32(0, CSerialPortScan::kProgressRange);
        progress->SetPos(0);
    }
    m_status = "Press start scan to begin.";
    // The listing every serial pane shows: device paths, none opened.
    ChannelEditor::ProbeComPorts(m_ports);
    CDialog::OnInitDialog();  // binds the combo boxes
    m_startCombo.ResetContent();
    m_endCombo.ResetContent();
    for (const std::string& port : m_ports) {
        m_startCombo.AddString(port);
        m_endCombo.AddString(port);
    }
    // The default range is the whole list: with COM3, COM5 and COM7 it runs from COM3 to COM7.
    m_startPort = m_ports.empty() ? std::string() : m_ports.front();
    m_endPort = m_ports.empty() ? std::string() : m_ports.back();
    // Comes after the combo boxes are filled, because a port can be selected only once its string
    // is in the list.
    UpdateData(FALSE);
    return TRUE;
}

void CScanForAmpDialog::EnableControl(int id, bool enable)
{
    if (CWnd* control = GetDlgItem(id))
        control->EnableWindow(enable ? TRUE : FALSE);
}

void CScanForAmpDialog::SetProgress(int position)
{
    if (auto* progress = GetDlgItemAs<CProgressCtrl>(IDC_SCAN_PROGRESS))
        progress->SetPos(position);
}

void CScanForAmpDialog::OnStart()
{
    if (m_scan.IsRunning())
        return;
    EnableControl(IDC_SCAN_START, false);
    EnableControl(IDC_SCAN_APPLY, false);
    // Fetches the ports the user chose; the checks and the scan order below use these members.
    UpdateData(TRUE);
    if (m_startPort.empty() && m_endPort.empty()) {
        AfxMessageBox("There are no communication ports to search.", MB_OK);
        // Each early return must enable Start again, as no Ended event will come to do it.
        EnableControl(IDC_SCAN_START, true);
        return;
    }
    CComPtr<IPellix> pellix;
    if (IEditingServices* services = GetEditingServices())
        services->GetPellix(pellix);
    if (!pellix) {
        AfxMessageBox(qvx::com::HResultMessage(E_POINTER), MB_OK | MB_ICONERROR);
        EnableControl(IDC_SCAN_START, true);
        return;
    }
    m_status = CSerialPortScan::SearchingText(m_startPort);
    m_scan.Start(std::move(pellix), CSerialPortScan::ScanOrder(m_ports, m_startPort, m_endPort));
    // Messages the worker has already posted wait until this handler returns, so this text cannot
    // replace a newer status.
    UpdateData(FALSE);
}

LRESULT CScanForAmpDialog::OnScanEvents(WPARAM, LPARAM)
{
    using Kind = CSerialPortScan::Event::Kind;
    // One message may bring several events, and a later one may find the queue already emptied.
    for (CSerialPortScan::Event& event : m_scan.TakeEvents()) {
        switch (event.kind) {
        case Kind::Status:
            m_status = std::move(event.text);
            break;
        case Kind::Progress:
            SetProgress(event.position);
            break;
        case Kind::Found:
            m_address = std::move(event.address);
            m_baud = std::move(event.baud);
            m_port = std::move(event.port);
            EnableControl(IDC_SCAN_APPLY, true);
            break;
        case Kind::NotFound:
            // The box runs its own message loop, so what earlier events set is shown before it
            // opens.
            UpdateData(FALSE);
            AfxMessageBox("No drive found.\nCheck LED for status.", MB_OK | MB_ICONWARNING);
            m_status = "No drive found.";
            break;
        case Kind::Failed:
            UpdateData(FALSE);
            AfxMessageBox(event.text, MB_OK | MB_ICONERROR);
            break;
        case Kind::Ended:
            // Lets the worker finish completely before Start can be clicked again.
            m_scan.Wait();
            EnableControl(IDC_SCAN_START, true);
            break;
        }
        // A box shown above may have let the user end the dialog.
        if (GetSafeHwnd() == nullptr || HasEnded())
            return 0;
    }
    UpdateData(FALSE);
    return 0;
}

void CScanForAmpDialog::OnApply()
{
    // No cancel here: Apply is enabled at Found, so it can be clicked before Ended has been
    // handled.
    m_scan.Wait();
    if (IEditingServices* services = GetEditingServices())
        services->SetProjectModified();
    EndDialog(IDOK);
}

void CScanForAmpDialog::OnCancel()
{
    // The worker stops after the connection attempt under way; nothing it
    // uses goes before it has ended, and what it queued is not shown.
    m_scan.Cancel();
    m_scan.Wait();
    m_scan.TakeEvents();
    EndDialog(IDCANCEL);
}

BOOL CScanForAmpDialog::DestroyWindow()
{
    // Done while the window still exists. The destructor repeats these three steps, so they must
    // bear being run twice.
    m_target.store(nullptr);
    m_scan.Cancel();
    m_scan.Wait();
    return CDialog::DestroyWindow();
}
