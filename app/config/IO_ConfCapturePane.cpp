/*
 * Edits one capture channel through its data editor and displays the last captured value. Every
 * field is read back from the editor, so a change goes into the editor first and is then shown
 * from there. User changes also call the handler set by the owner, which can then react to the new
 * state of the settings. While a drive is connected, a timer reloads the editor and redraws only
 * the two value fields. The channel and the editor must be set before the window is created,
 * because initialising the pane already reads both.
 */
#include "app/config/IO_ConfCapturePane.h"

#include <cstdio>
#include <string>

#include "app/editors/CaptureEditor.h"
#include "app/framework/editing/EditingServices.h"
#include "app/framework/texts/SignalCategories.h"
#include "app/model/ControlBoardSettings.h"
#include "app/model/DeviceLists.h"
#include "app/model/DriveModel.h"
#include "app/model/PDIO.h"
#include "app/model/transfer/TransferManager.h"
#include "app/resources/DigitalIOResources.h"
#include "interfaces/IPellix.h"
#include "platform/com/ComError.h"
#include "platform/ui/MessageMap.h"

using namespace kv_resources;

namespace {

// "Set/Reset Capture A" to "Set/Reset Capture C".
constexpr int32_t kFirstSetResetFunction = 25;
constexpr int kLastCategory = 15;
// Horizontal distance from the left edge of the signal button to the popup menu.
constexpr int kMenuOffset = 125;
// The controls of the captured value line, hidden together when no drive is connected.
constexpr int kValueLine[] = {IDC_CAP_VALUE_LABEL, IDC_CAP_RAW, IDC_CAP_EQUALS, IDC_CAP_SCALED, IDC_CAP_UNIT};

// Called as the base constructor's argument, so the resources are ensured before the template id
// is used.
UINT EnsureTemplate()
{
    EnsureDigitalIOResources();
    return CIO_ConfCapturePane::kTemplateId;
}

}  // namespace

BEGIN_MESSAGE_MAP(CIO_ConfCapturePane, CQVXEditPane)
ON_WM_TIMER()
ON_BN_CLICKED(IDC_CAP_SIGNAL, &CIO_ConfCapturePane::OnSignalButton)
ON_CBN_SELCHANGE(IDC_CAP_EDGE, &CIO_ConfCapturePane::OnSelectEdge)
ON_CBN_SELCHANGE(IDC_CAP_MODE, &CIO_ConfCapturePane::OnSelectMode)
END_MESSAGE_MAP()

CIO_ConfCapturePane::CIO_ConfCapturePane(CWnd* parent) : CQVXEditPane(EnsureTemplate(), parent)
{
    BuildSignalMenu();
    static const int enables[] = {IDC_CAP_SIGNAL, IDC_CAP_EDGE, IDC_CAP_MODE};
    AddEnableControls(enables, 3);
}

CIO_ConfCapturePane::~CIO_ConfCapturePane() = default;

// Runs once, from the constructor, and does not depend on the channel, which is set later.
// Category 0 is left out, so this menu has no entry for clearing the signal.
void CIO_ConfCapturePane::BuildSignalMenu()
{
    m_menu.CreatePopupMenu();
    for (int category = 1; category <= kLastCategory; ++category) {
        CMenu* submenu = nullptr;
        for (const SignalInfo& signal : SignalCategories::GetSignals(category)) {
            if (signal.available == 0 || signal.capturable == 0)
                continue;
            // The submenu is created at the first signal that passes the filter, so a category
            // without capturable signals gets no empty entry.
            if (submenu == nullptr) {
                submenu = new CMenu;
                submenu->CreatePopupMenu();
            }
            // The signal id doubles as the command id, so the menu's result can go straight to
            // ChooseSignal without a lookup table.
            submenu->AppendMenu(MF_STRING, static_cast<UINT_PTR>(signal.id), signal.name);
        }
        if (submenu != nullptr) {
            const SignalCategory* info = SignalCategories::GetCategory(category);
            m_menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(submenu), info != nullptr ? info->name : "");
        }
    }
}

// The combos are filled before ShowFields, which selects entries in them. The status stays 0 when
// there is no drive interface, so that case is handled like a disconnected drive: the value line
// is hidden and no timer starts. A failing status call throws.
void CIO_ConfCapturePane::OnInitPane()
{
    FillEnumCombo(CaptureEditor::kTriggerEdge, IDC_CAP_EDGE, 0);
    FillEnumCombo(CaptureEditor::kTriggerMode, IDC_CAP_MODE, 0);
    ShowFields();
    ShowSetResetInput();
    IEditingServices* services = GetEditingServices();
    CComPtr<IPellix> pellix;
    if (services != nullptr)
        services->GetPellix(pellix);
    LONG status = 0;
    if (pellix)
        qvx::com::ThrowIfFailed(pellix->GetConnectionStatus(&status), IID_IPellix);
    if (status == 0) {
        for (int id : kValueLine) {
            if (CWnd* control = GetDlgItem(id))
                control->ShowWindow(SW_HIDE);
        }
    } else {
        SetTimer(kValueTimer, kValuePeriod);
        m_polling = true;
    }
}

// The timer is stopped before the base class closes the pane, so no further tick is requested for
// a pane that is going away. The flag makes a second call harmless.
void CIO_ConfCapturePane::OnClosePane()
{
    if (m_polling) {
        KillTimer(kValueTimer);
        m_polling = false;
    }
    CQVXEditPane::OnClosePane();
}

void CIO_ConfCapturePane::ShowFields()
{
    ShowSignalName();
    SelectEnumInCombo(CaptureEditor::kTriggerEdge, IDC_CAP_EDGE);
    SelectEnumInCombo(CaptureEditor::kTriggerMode, IDC_CAP_MODE);
    ShowRawValue();
    ShowScaledValue();
}

// Id 0 means no signal. It reads "Unassigned", and so does an id the signal catalog does not know.
void CIO_ConfCapturePane::ShowSignalName()
{
    int id = 0;
    QVXDataEditor* editor = GetEditor();
    if (editor != nullptr)
        editor->GetEnum(CaptureEditor::kCapturedSignal, id);
    const SignalInfo* signal = id != 0 ? SignalCategories::GetSignal(id) : nullptr;
    SetDlgItemText(IDC_CAP_SIGNAL, signal != nullptr ? signal->name : "Unassigned");
}

// Shows the value as eight hex digits, so 255 reads "x000000ff" and -1 reads "xffffffff". The
// field is emptied when no signal is chosen or the value cannot be read, so no old reading stays
// behind.
void CIO_ConfCapturePane::ShowRawValue()
{
    QVXDataEditor* editor = GetEditor();
    int id = 0;
    int raw = 0;
    std::string text;
    if (editor != nullptr && editor->GetEnum(CaptureEditor::kCapturedSignal, id) && id != 0 &&
        editor->GetInt(CaptureEditor::kCapturedValue, raw)) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "x%08x", static_cast<unsigned>(raw));
        text = buffer;
    }
    SetDlgItemText(IDC_CAP_RAW, text);
}

// Uses four significant digits: 12.3456 reads "12.35" and 123456 reads "1.235e+05". The unit comes
// from the catalog entry of the signal and is cleared together with the number.
void CIO_ConfCapturePane::ShowScaledValue()
{
    QVXDataEditor* editor = GetEditor();
    int id = 0;
    double value = 0.0;
    std::string text;
    std::string unit;
    const SignalInfo* signal = nullptr;
    if (editor != nullptr && editor->GetEnum(CaptureEditor::kCapturedSignal, id) && id != 0)
        signal = SignalCategories::GetSignal(id);
    // A signal is found only through a non-null editor, so this test also covers the editor access
    // that follows.
    if (signal != nullptr && editor->GetDouble(CaptureEditor::kDisplayValue, value)) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.4g", value);
        text = buffer;
        unit = signal->unit;
    }
    SetDlgItemText(IDC_CAP_SCALED, text);
    SetDlgItemText(IDC_CAP_UNIT, unit);
}

// Searches the edited model for digital inputs that carry this channel's set/reset function.
// Channel 2 looks for function 25 + 2 = 27, and a match at index 4 is shown as "Digital Input 5".
// A second match changes the text to "Multiple" and ends the search, since further matches could
// not alter it.
void CIO_ConfCapturePane::ShowSetResetInput()
{
    IEditingServices* services = GetEditingServices();
    qvx_drive::TransferManager* manager = services != nullptr ? services->GetTransferManager() : nullptr;
    qvx_drive::DriveModel* edited = manager != nullptr ? manager->GetEditedModel() : nullptr;
    std::string text = "Unassigned";
    if (edited != nullptr) {
        const qvx_drive::ControlBoardSettings& board = edited->GetControlBoard().GetBoard();
        const int inputs = board.GetIoCount(qvx_drive::ControlBoardSettings::kIoDigitalInputs);
        int found = 0;
        for (int i = 0; i < inputs && i < 32; ++i) {
            const qvx_drive::ControlSignal* signal = board.FindSignal(qvx_drive::kSignalDigitalInput, i);
            const auto* input = signal != nullptr
                                    ? dynamic_cast<const qvx_drive::PDIO*>(
                                          edited->GetPowerStage().GetDevices().FindDeviceUsingSignal(signal, 2))
                                    : nullptr;
            if (input == nullptr || !input->HasGroup1Function(kFirstSetResetFunction + m_channel))
                continue;
            if (++found == 1) {
                text = "Digital Input " + std::to_string(i + 1);
            } else {
                text = "Multiple";
                break;
            }
        }
    }
    SetDlgItemText(IDC_CAP_SET_RESET, text);
}

// The fields are redrawn from the editor after the change, so the pane shows what the editor holds
// rather than what was asked for. The handler runs last and sees the new state.
void CIO_ConfCapturePane::ChooseSignal(UINT signalId)
{
    if (QVXDataEditor* editor = GetEditor())
        editor->ChangeEnum(CaptureEditor::kCapturedSignal, static_cast<int>(signalId));
    ShowFields();
    if (m_changed)
        m_changed();
}

void CIO_ConfCapturePane::OnSignalButton()
{
    CWnd* button = GetDlgItem(IDC_CAP_SIGNAL);
    if (button == nullptr)
        return;
    CRect rect;
    button->GetWindowRect(&rect);
    // TPM_RETURNCMD makes the call return the chosen command instead of posting it. The result is
    // 0 when the user dismisses the menu, and the signal then stays as it was.
    const UINT chosen = m_menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RETURNCMD, rect.left + kMenuOffset, rect.top, this);
    if (chosen != 0)
        ChooseSignal(chosen);
}

// The selection goes into the editor before the handler runs, because the owner validates the
// editor there.
void CIO_ConfCapturePane::OnSelectEdge()
{
    ApplyComboSelection(CaptureEditor::kTriggerEdge, IDC_CAP_EDGE);
    if (m_changed)
        m_changed();
}

void CIO_ConfCapturePane::OnSelectMode()
{
    ApplyComboSelection(CaptureEditor::kTriggerMode, IDC_CAP_MODE);
    if (m_changed)
        m_changed();
}

void CIO_ConfCapturePane::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kValueTimer)
        return;
    // Reloading talks to the drive and may throw a COM error. It is caught here so that it does
    // not leave the timer handler, and the old values stay on screen.
    try {
        if (QVXDataEditor* editor = GetEditor())
            editor->Reload();
    } catch (const _com_error& error) {
        // The next tick tries again; the user hears of it once.
        if (!m_pollFailureShown) {
            // Set before the message box opens, because the box runs its own message loop and
            // further ticks may arrive while it is up. It is not cleared again, so one pane
            // reports one failure at most.
            m_pollFailureShown = true;
            AfxMessageBox("The captured value could not be read: " + error.Description(), MB_OK | MB_ICONWARNING);
        }
        return;
    }
    ShowRawValue();
    ShowScaledValue();
}
