/*
 * Fills the resolver dialog from the feedback object and the server's parameters, and stores the
 * choices back in both on Apply. Opening first unpacks the two bit widths offered by the motor
 * services, then loads the settings, which pick one of them. User changes touch only the dialog
 * and its members and tell the parent that something changed; the server sees nothing until Apply.
 * A COM error in Apply passes to its caller, while one raised during opening is shown in a message
 * box.
 */
#include "app/motor/MotorConfResolverPane.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "app/framework/editing/EditingServices.h"
#include "app/framework/editing/PrivateMessages.h"
#include "app/motor/MotorFeedbackObject.h"
#include "app/motor/MotorParameterCodes.h"
#include "app/motor/MotorServices.h"
#include "app/resources/MotorFeedbackResources.h"
#include "platform/com/ComError.h"
#include "platform/ui/Button.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/NumberText.h"

using namespace kv_resources;

namespace {

constexpr LONG kResolverResolution = 0x420005;
constexpr LONG kCyclesPerRev = 0x2D0077;
constexpr LONG kMultiSpeed = 0x2D0078;
constexpr LONG kResolverDevice = 4;
// The stored motor data block, written whole even when an equal request waits.
constexpr LONG kMotorDataBlock = 0x502D0000;
constexpr int kLowResolution = 0;

// Raises E_POINTER when the services or the interface are missing, so callers use the result
// without a null check.
CComPtr<IPellix> Pellix()
{
    CComPtr<IPellix> pellix;
    if (IEditingServices* services = GetEditingServices())
        services->GetPellix(pellix);
    if (!pellix)
        qvx::com::_com_issue_error(E_POINTER);
    return pellix;
}

// Missing editing services count as exclusive access, so the pane then stays editable and still
// reports changes.
bool HasExclusiveAccess()
{
    IEditingServices* services = GetEditingServices();
    return services == nullptr || services->HasExclusiveAccess();
}

// A cycles text as a whole number; anything that is not a number counts as 0.
int CyclesOf(const std::string& text)
{
    double value = 0.0;
    // The range is tested before the cast because converting a double outside int's range is
    // undefined. The cast drops the fraction, so "2.9" gives 2.
    if (!ParseDecimal(text, value) || !std::isfinite(value) || std::fabs(value) > std::numeric_limits<int>::max())
        return 0;
    return static_cast<int>(value);
}

void Report(const _com_error& error)
{
    AfxMessageBox(error.Description(), MB_OK | MB_ICONERROR);
}

}  // namespace

IMPLEMENT_DYNCREATE(CMotorConfResolverPane)

BEGIN_MESSAGE_MAP(CMotorConfResolverPane, CDialogEx)
ON_CBN_SELCHANGE(IDC_RES_POLARITY, &CMotorConfResolverPane::OnPolarityChange)
ON_CBN_SELCHANGE(IDC_RES_RESOLUTION, &CMotorConfResolverPane::OnResolutionChange)
ON_BN_CLICKED(IDC_RES_MULTI_SPEED, &CMotorConfResolverPane::OnMultiSpeedClicked)
ON_EN_CHANGE(IDC_RES_CYCLES, &CMotorConfResolverPane::OnCyclesChange)
END_MESSAGE_MAP()

CMotorConfResolverPane::CMotorConfResolverPane() : CMotorConfResolverPane(nullptr) {}

// The comma expression makes sure of the resources before the base class receives the template
// number.
CMotorConfResolverPane::CMotorConfResolverPane(CWnd* parent)
    : CDialogEx((EnsureMotorFeedbackResources(), kTemplateId), parent)
{
}

void CMotorConfResolverPane::DoDataExchange(CDataExchange* pDX)
{
    CDialogEx::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_RES_POLARITY, m_polarityList);
    DDX_Control(pDX, IDC_RES_RESOLUTION, m_resolutionList);
    DDX_Text(pDX, IDC_RES_CARRIER, m_carrier);
    DDX_Text(pDX, IDC_RES_AMPLITUDE, m_amplitude);
    DDX_Text(pDX, IDC_RES_RATIO, m_ratio);
}

BOOL CMotorConfResolverPane::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    m_readOnly = !HasExclusiveAccess();
    m_loading = true;
    // A failure ends the filling where it stands, and the dialog still opens with what was set so
    // far. Catching it here lets m_loading be cleared on both paths; left set, it would silence
    // later change notices.
    try {
        ShowResolverData();
        LoadSettings();
    } catch (const _com_error& error) {
        Report(error);
    }
    m_loading = false;
    return TRUE;
}

// Runs before LoadSettings, which picks from the widths found here. One number carries both: the
// high-resolution width in the upper 16 bits, the low-resolution width in the lower 16, so
// 0x0010000C gives 16 and 12. A result of 0 leaves the texts and widths as they were.
void CMotorConfResolverPane::ShowResolverData()
{
    IMotorServices* services = GetMotorServices();
    const int resolution = services != nullptr ? services->GetResolverResolution() : 0;
    if (resolution != 0) {
        m_carrier = "5 kHz";
        m_amplitude = "4 Vrms";
        m_ratio = ".5";
        m_highBits = (resolution >> 16) & 0xFFFF;
        m_lowBits = resolution & 0xFFFF;
    }
    UpdateData(FALSE);
}

void CMotorConfResolverPane::LoadSettings()
{
    m_resolutionList.ResetContent();
    m_resolutionList.AddString("Low Resolution");
    m_resolutionList.AddString("High Resolution");
    m_resolutionList.EnableWindow(m_readOnly ? FALSE : TRUE);

    // The list index is the stored direction value itself; without a feedback object, -1 leaves
    // nothing selected.
    m_polarity = m_feedback != nullptr ? m_feedback->EncoderDirection0 : -1;
    m_polarityList.SetCurSel(m_polarity);

    CComPtr<IPellix> pellix = Pellix();
    LONG value = 0;
    PARAMETER_ERRORS error = PARAMETER_OK;
    qvx::com::ThrowIfFailed(pellix->GetParameterValueInt(kResolverResolution, &value, &error), IID_IPellix);
    // The server's value is a selector, not a width: 0 means low and anything else high.
    const bool low = value == 0;
    m_resolutionList.SetCurSel(low ? kLowResolution : 1);
    m_selectedBits = low ? m_lowBits : m_highBits;
    m_polarityList.EnableWindow(m_readOnly ? FALSE : TRUE);

    LONG available = 0;
    qvx::com::ThrowIfFailed(pellix->IsAvailable(kMultiSpeed, &available), IID_IPellix);
    CWnd* multi = GetDlgItem(IDC_RES_MULTI_SPEED);
    CWnd* cycles = GetDlgItem(IDC_RES_CYCLES);
    // The cycle count is read and opened for editing only with multi-speed on. Otherwise the edit
    // shows 1, the count Apply stores for a single-speed resolver.
    if (available != 0) {
        LONG multiSpeed = 0;
        qvx::com::ThrowIfFailed(pellix->GetParameterValueInt(kMultiSpeed, &multiSpeed, &error), IID_IPellix);
        CheckDlgButton(IDC_RES_MULTI_SPEED, multiSpeed != 0 ? BST_CHECKED : BST_UNCHECKED);
        if (multiSpeed != 0) {
            LONG count = 0;
            qvx::com::ThrowIfFailed(pellix->GetParameterValueInt(kCyclesPerRev, &count, &error), IID_IPellix);
            char text[32];
            std::snprintf(text, sizeof text, "%i", static_cast<int>(count));
            SetDlgItemText(IDC_RES_CYCLES, text);
            if (cycles)
                cycles->EnableWindow(TRUE);
        } else {
            SetDlgItemText(IDC_RES_CYCLES, "1");
            if (cycles)
                cycles->EnableWindow(FALSE);
        }
    } else {
        CheckDlgButton(IDC_RES_MULTI_SPEED, BST_UNCHECKED);
        if (multi)
            multi->EnableWindow(FALSE);
        SetDlgItemText(IDC_RES_CYCLES, "1");
        if (cycles)
            cycles->EnableWindow(FALSE);
    }
    UpdateData(FALSE);
}

// The feedback object is updated before the first server call, so a failing call leaves it with
// the new values while the remaining parameters are not yet sent.
void CMotorConfResolverPane::Apply()
{
    UpdateData(TRUE);
    m_polarity = m_polarityList.GetCurSel();
    m_selectedBits = m_resolutionList.GetCurSel() == kLowResolution ? m_lowBits : m_highBits;
    const bool multi = IsDlgButtonChecked(IDC_RES_MULTI_SPEED) == BST_CHECKED;
    int cycles = CyclesOf(GetDlgItemText(IDC_RES_CYCLES));
    if (!multi)
        cycles = 1;
    if (m_feedback != nullptr) {
        m_feedback->EncoderDirection0 = m_polarity;
        // The width gives the counts as a power of two, multiplied by the cycles of a multi-speed
        // resolver: 12 bits give 4096, and with 3 cycles 12288.
        m_feedback->Resolution = std::ldexp(1.0, m_selectedBits);
        if (multi && cycles > 1)
            m_feedback->Resolution *= cycles;
        m_feedback->NumberOfIndices = cycles;
    }
    CComPtr<IPellix> pellix = Pellix();
    PARAMETER_ERRORS error = PARAMETER_OK;
    LONG queued = 0;
    qvx::com::ThrowIfFailed(
        pellix->SetParameterValueInt(kResolverResolution, m_selectedBits != m_lowBits ? 1 : 0, &error), IID_IPellix);
    qvx::com::ThrowIfFailed(pellix->WriteParameterToDrive(kResolverResolution, &queued), IID_IPellix);
    qvx::com::ThrowIfFailed(pellix->SetParameterValueInt(kCyclesPerRev, cycles, &error), IID_IPellix);
    qvx::com::ThrowIfFailed(pellix->SetParameterValueInt(kMultiSpeed, multi ? 1 : 0, &error), IID_IPellix);
    qvx::com::ThrowIfFailed(pellix->SetParameterValueInt(qvx_motor::kMotorFeedbackDevice, kResolverDevice, &error),
                            IID_IPellix);
    // Requested last, after the cycles, multi-speed and device values are set; unlike the
    // resolution, those get no write request of their own.
    qvx::com::ThrowIfFailed(pellix->WriteParameterToDrive(kMotorDataBlock, &queued), IID_IPellix);
}

// SendMessage returns only after the parent has handled the notice, so handlers update their
// members before calling this.
void CMotorConfResolverPane::NotifyChange()
{
    if (m_loading || !HasExclusiveAccess())
        return;
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_DATA_CHANGED, 1, 0);
}

void CMotorConfResolverPane::OnPolarityChange()
{
    UpdateData(TRUE);
    m_polarity = m_polarityList.GetCurSel();
    NotifyChange();
}

void CMotorConfResolverPane::OnResolutionChange()
{
    UpdateData(TRUE);
    m_selectedBits = m_resolutionList.GetCurSel() == kLowResolution ? m_lowBits : m_highBits;
    NotifyChange();
}

void CMotorConfResolverPane::OnMultiSpeedClicked()
{
    const bool ticked = IsDlgButtonChecked(IDC_RES_MULTI_SPEED) == BST_CHECKED;
    if (CWnd* cycles = GetDlgItem(IDC_RES_CYCLES))
        cycles->EnableWindow(ticked ? TRUE : FALSE);
    // Unticking resets the edit to the count Apply will store; ticking again does not bring the
    // earlier number back.
    if (!ticked)
        SetDlgItemText(IDC_RES_CYCLES, "1");
    NotifyChange();
}

void CMotorConfResolverPane::OnCyclesChange()
{
    UpdateData(TRUE);
    NotifyChange();
}
