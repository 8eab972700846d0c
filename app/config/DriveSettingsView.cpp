/*
 * Shows and edits the drive's name, its second gain set and configuration, its operation mode and
 * its Ethernet protocol. Refresh loads the edited model into m_values and keeps a copy in
 * m_lastRead; each change of a control exchanges the data again and compares the two to decide
 * whether the page is pending. IsDataValid tests the new choices against the drive model and, when
 * connected, the live drive mode. OnApply moves m_values into the edited model and writes it class
 * by class, and only a complete apply renews m_lastRead. OnCloseView copies the drive model's name
 * and configuration flags back over the edited ones.
 */
#include "app/config/DriveSettingsView.h"

#include <QString>

#include "app/connection/COMDriveAdapter.h"
#include "app/framework/editing/EditingServices.h"
#include "app/framework/editing/PrivateMessages.h"
#include "app/model/CANOpenSettings.h"
#include "app/model/CommandConfiguration.h"
#include "app/model/ControlBoardFirmwareSettings.h"
#include "app/model/ControlBoardSection.h"
#include "app/model/ControlSection.h"
#include "app/model/ControlSource.h"
#include "app/model/DriveConfigurationSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/DriveModelRegistry.h"
#include "app/model/NetworkSection.h"
#include "app/model/NetworkSettings.h"
#include "app/model/SoftwareSection.h"
#include "app/model/StartupOptionsSettings.h"
#include "app/model/UserParameterSettings.h"
#include "app/model/transfer/TransferManager.h"
#include "app/resources/DriveSettingsResources.h"
#include "platform/com/ComError.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Cp1252.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/MessageMap.h"

using namespace kv_resources;

namespace {

constexpr const char* kTitle = "Drive Settings";
constexpr const char* kNetworkModeText = "Network Mode";
// The order must match kProtocolValues in the header, because OnApply uses the combo index to look
// up the value: index 0 gives 3, index 1 gives 4 and index 2 gives 7.
constexpr const char* kProtocolItems[] = {"Ethernet", "Ethernet PowerLink", "Modbus"};
// These class numbers tell the transfer manager which group of parameters to fetch, write or
// approve.
constexpr int kUserParametersClass = 44;
constexpr int kConfigurationClass = 13;
constexpr int kNetworkClass = 27;
constexpr int kControlBoardFirmwareClass = 9;
constexpr int kCANOpenClass = 5;
constexpr int kStartupOptionsClass = 39;
// Used in two roles: as the network kind read from the firmware settings and as the protocol value
// behind the second combo item.
constexpr int kPowerLink = 4;
constexpr int kCANOpenUnset = 255;

UINT EnsureTemplate()
{
    EnsureDriveSettingsResources();
    return IDD_DRIVE_SETTINGS;
}

}  // namespace

IMPLEMENT_DYNCREATE(CDriveSettingsView)

BEGIN_MESSAGE_MAP(CDriveSettingsView, CQVXSetupView)
ON_EN_SETFOCUS(IDC_DS_NAME, &CQVXSetupView::OnEditSetFocus)
ON_EN_CHANGE(IDC_DS_NAME, &CQVXSetupView::OnEditChange)
ON_EN_KILLFOCUS(IDC_DS_NAME, &CDriveSettingsView::OnChange)
ON_BN_CLICKED(IDC_DS_SECOND_GAIN_SET, &CDriveSettingsView::OnChange)
ON_BN_CLICKED(IDC_DS_SECOND_CONFIGURATION, &CDriveSettingsView::OnChange)
ON_BN_CLICKED(IDC_DS_NETWORK_MODE, &CDriveSettingsView::OnChange)
ON_BN_CLICKED(IDC_DS_STAND_ALONE, &CDriveSettingsView::OnChange)
ON_CBN_SELCHANGE(IDC_DS_PROTOCOL, &CDriveSettingsView::OnChange)
END_MESSAGE_MAP()

CDriveSettingsView::CDriveSettingsView() : CQVXSetupView(EnsureTemplate(), 0)
{
    static const int edits[] = {IDC_DS_NAME};
    AddNumericEdits(edits, 1);
    // The count passed below must be kept equal to the number of ids listed here.
    static const int enables[] = {IDC_DS_SECOND_GAIN_SET, IDC_DS_SECOND_CONFIGURATION, IDC_DS_NETWORK_MODE,
                                  IDC_DS_STAND_ALONE, IDC_DS_PROTOCOL};
    AddEnableControls(enables, 5);
}

CDriveSettingsView::~CDriveSettingsView() = default;

qvx_drive::TransferManager* CDriveSettingsView::Manager() const
{
    IEditingServices* services = GetEditingServices();
    return services != nullptr ? services->GetTransferManager() : nullptr;
}

// Index 0 answers the model of the drive and any other index the edited model. Checks read the
// first, while the page's values are loaded from and applied to the second. The result may be
// null, which callers have to test.
qvx_drive::DriveModel* CDriveSettingsView::Model(int index) const
{
    qvx_drive::TransferManager* manager = Manager();
    if (manager == nullptr)
        return nullptr;
    return index == 0 ? manager->GetDriveModel() : manager->GetEditedModel();
}

void CDriveSettingsView::OnInitialUpdate()
{
    if (CFrameWnd* frame = GetParentFrame())
        frame->SetWindowText(kTitle);
    CQVXSetupView::OnInitialUpdate();
}

void CDriveSettingsView::InitView()
{
    SetPendingFlag(false);
    SetHelpContext(kHelpTopic, kHelpId);
}

// Runs in both directions. On saving, a refused name leaves through Fail before m_values.name is
// assigned, so the last accepted name stays; the lines after each refusal rely on Fail not
// returning. On loading, the stored Windows-1252 bytes are converted to UTF-8 for the control.
void CDriveSettingsView::DoDataExchange(CDataExchange* pDX)
{
    CQVXSetupView::DoDataExchange(pDX);
    if (pDX->m_bSaveAndValidate) {
        std::string text;
        DDX_Text(pDX, IDC_DS_NAME, text);
        // The drive keeps the name in Windows-1252: a character outside it
        // is refused, never stored altered.
        const QString name = QString::fromUtf8(text.data(), static_cast<int>(text.size()));
        // The same refused text is told once (the edit's commit and the
        // validation both exchange it).
        auto refuse = [&](const std::string& message) {
            if (text != m_refusedName)
                AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
            // Remembered before Fail leaves the function, or the next exchange of the same text
            // would show the message again.
            m_refusedName = text;
            pDX->PrepareEditCtrl(IDC_DS_NAME);
            pDX->Fail();
        };
        for (QChar ch : name) {
            // UnicodeToCp1252 answering 0 is taken as "no such character". The first test keeps a
            // null character, whose own code is 0, from being mistaken for one.
            if (ch.unicode() != 0 && UnicodeToCp1252(ch.unicode()) == 0)
                refuse("Enter only characters of the Western European (Windows-1252) character set.");
        }
        // The length is tested after the conversion, where each character takes one byte. A name
        // of 32 "é" takes 64 bytes in UTF-8 but 32 here, and passes.
        const std::string bytes = QStringToCp1252(name);
        if (static_cast<int>(bytes.size()) > kNameBytes)
            refuse("Enter no more than " + std::to_string(kNameBytes) + " characters.");
        // Once a name is accepted, an earlier refused text is told again if it is typed again.
        m_refusedName.clear();
        m_values.name = bytes;
    } else {
        std::string text = Cp1252ToQString(m_values.name).toStdString();
        DDX_Text(pDX, IDC_DS_NAME, text);
        DDV_MaxChars(pDX, text, kNameBytes);
    }
    DDX_Check(pDX, IDC_DS_SECOND_GAIN_SET, m_values.secondGainSet);
    DDX_Check(pDX, IDC_DS_SECOND_CONFIGURATION, m_values.secondConfiguration);
    // The radio index is 0 for network mode and 1 for stand-alone, which is why OnApply compares
    // it with 1.
    DDX_Radio(pDX, IDC_DS_NETWORK_MODE, m_values.standAlone);
    DDX_CBIndex(pDX, IDC_DS_PROTOCOL, m_values.protocol);
    // Pending means different from what was last read or applied, so setting a control back to its
    // former value clears the pending state again.
    if (pDX->m_bSaveAndValidate)
        SetApplyState(!(m_values == m_lastRead), 0);
}

// The exchange itself does the work: it fills m_values and recomputes the pending state.
void CDriveSettingsView::OnChange()
{
    UpdateData(TRUE);
}

void CDriveSettingsView::Refresh()
{
    qvx_drive::TransferManager* manager = Manager();
    qvx_drive::DriveModel* edited = Model(1);
    qvx_drive::DriveModel* drive = Model(0);
    // The items are added only while the list is empty, since Refresh may run again on the same
    // window.
    if (CComboBox* combo = GetDlgItemAs<CComboBox>(IDC_DS_PROTOCOL); combo != nullptr && combo->GetCount() == 0) {
        for (const char* item : kProtocolItems)
            combo->AddString(item);
    }
    if (manager != nullptr && edited != nullptr && drive != nullptr) {
        // The transfer is ensured before the network kind is read, because everything shown below
        // depends on that kind.
        manager->EnsureTransfer(kControlBoardFirmwareClass);
        m_networkKind = drive->GetControlBoard().GetFirmware().GetNetworkKind();
        // The suffix also decides whether the drive has a network choice at all. Kinds 1, 4 and 6
        // get one; for any other kind it stays null and the operation controls are hidden and
        // disabled.
        const char* suffix = m_networkKind == 1            ? " (CANopen)"
                             : m_networkKind == kPowerLink ? " (PowerLink)"
                             : m_networkKind == 6          ? " (EtherCAT)"
                                                           : nullptr;
        const bool network = suffix != nullptr;
        for (int id : {IDC_DS_OPERATION_GROUP, IDC_DS_NETWORK_MODE, IDC_DS_STAND_ALONE}) {
            if (CWnd* control = GetDlgItem(id)) {
                control->ShowWindow(network ? SW_SHOW : SW_HIDE);
                control->EnableWindow(network ? TRUE : FALSE);
            }
        }
        if (network)
            SetDlgItemText(IDC_DS_NETWORK_MODE, std::string(kNetworkModeText) + suffix);
        for (int id : {IDC_DS_PROTOCOL_GROUP, IDC_DS_PROTOCOL}) {
            if (CWnd* control = GetDlgItem(id))
                control->ShowWindow(m_networkKind == kPowerLink ? SW_SHOW : SW_HIDE);
        }

        manager->EnsureTransfer(kUserParametersClass);
        m_values.name = edited->GetSoftware().GetUserParameters().GetDriveName();
        manager->EnsureTransfer(kConfigurationClass);
        const qvx_drive::DriveConfigurationSettings& settings = edited->GetControl().GetDriveConfiguration();
        m_values.secondGainSet = settings.IsSecondGainSetEnabled() ? 1 : 0;
        m_values.secondConfiguration = settings.IsSecondConfigurationEnabled() ? 1 : 0;
        m_values.standAlone = settings.IsStandAloneMode() ? 1 : 0;
        // The value -1 selects no item. It stays so unless the kind is PowerLink, and OnApply then
        // skips the network write.
        m_values.protocol = -1;
        if (m_networkKind == kPowerLink) {
            manager->EnsureTransfer(kNetworkClass);
            const int protocol = edited->GetNetwork().GetNetwork().GetKind();
            // The reverse of kProtocolValues: 3 selects item 0 and 7 selects item 2. Value 4, and
            // any value not listed, selects item 1.
            m_values.protocol = protocol == 3 ? 0 : protocol == 7 ? 2 : 1;
        }
    }
    // The copy is taken before the controls are filled, so the page starts out equal to what was
    // read.
    m_lastRead = m_values;
    CQVXSetupView::Refresh();
    UpdateData(FALSE);
}

// Always answers false, so that a check can show its message and refuse in one return statement.
bool CDriveSettingsView::Conflict(const char* text, const char* caption)
{
    GetMessageBoxService().Show(this, text, caption, MB_OK | MB_ICONWARNING);
    return false;
}

// Refuses a change that would switch off something the drive is using. Only a step from enabled to
// disabled is examined, measured against m_lastRead; enabling needs no such check. The transfer
// manager is asked for approval last, once no conflict was found.
bool CDriveSettingsView::IsDataValid()
{
    if (!UpdateData(TRUE))
        return false;
    // Cleared first, so that each early return below, and a COM call that throws, leaves the page
    // marked as not valid.
    SetValidFlag(false);
    qvx_drive::TransferManager* manager = Manager();
    qvx_drive::DriveModel* drive = Model(0);
    // Both start at 0, so without a connection the two "Status Conflict" tests can't refuse. The
    // tests against the drive model still apply.
    int activeConfiguration = 0;
    int activeGainSet = 0;
    IEditingServices* services = GetEditingServices();
    CComPtr<IPellix> pellix;
    if (services != nullptr)
        services->GetPellix(pellix);
    if (pellix) {
        LONG status = 0;
        qvx::com::ThrowIfFailed(pellix->GetConnectionStatus(&status), IID_IPellix);
        // The active mode is asked for only when the status is exactly 1.
        if (status == 1) {
            ActiveDriveMode mode{};
            LONG result = 0;
            qvx::com::ThrowIfFailed(pellix->GetActiveDriveMode(&mode, UseCurrentValues, &result), IID_IPellix);
            activeConfiguration = static_cast<int>(mode.LoopConfiguration);
            activeGainSet = static_cast<int>(mode.GainSet);
        }
    }
    if (m_lastRead.secondConfiguration != 0 && m_values.secondConfiguration == 0) {
        if (activeConfiguration == 1)
            return Conflict("Configuration 0 must be activated before this change can be made.", "Status Conflict");
        if (manager != nullptr && drive != nullptr) {
            manager->EnsureTransfer(kStartupOptionsClass);
            // Read from the drive model, not the edited one: what counts is the configuration the
            // drive itself is set to start with.
            if (drive->GetControl().GetStartupOptions().GetStartConfiguration() == 1)
                return Conflict("Drive is set to use Configuration 1 on startup.", "Configuration Conflict");
        }
    }
    if (m_lastRead.secondGainSet != 0 && m_values.secondGainSet == 0) {
        if (activeGainSet == 1)
            return Conflict("Gain Set 0 must be activated before this change can be made.", "Status Conflict");
        if (drive != nullptr) {
            const qvx_drive::DriveConfigurationSettings& settings = drive->GetControl().GetDriveConfiguration();
            const qvx_drive::CommandConfiguration* first = settings.GetConfiguration(0);
            const qvx_drive::CommandConfiguration* second = settings.GetConfiguration(1);
            // Configuration 1 matters here only if it stays enabled. If it uses gain set 1 and
            // both are switched off together, it doesn't block the change; configuration 0 using
            // gain set 1 always does.
            if ((first != nullptr && first->GetGainSet() == 1) ||
                (m_values.secondConfiguration != 0 && second != nullptr && second->GetGainSet() == 1))
                return Conflict("Gain Set 1 is used in a configuration.", "Configuration Conflict");
        }
    }
    if (manager != nullptr && !manager->ApproveChange(kConfigurationClass))
        return false;
    SetValidFlag(true);
    return true;
}

// A COM error during the apply is reported here and does not travel further. In that case, or when
// a write is refused, m_applied is false and the posted message marks the data as changed.
void CDriveSettingsView::ApplyChanges()
{
    try {
        CQVXSetupView::ApplyChanges();
    } catch (const _com_error& error) {
        m_applied = false;
        ReportApplyFailure(error.Description());
    }
    // A write that failed leaves the page pending.
    if (!m_applied)
        PostMessage(WM_DATA_CHANGED, 1, 0);
}

void CDriveSettingsView::OnApply()
{
    // Cleared at the start and set only on the last line, so each early return below counts as a
    // failed apply.
    m_applied = false;
    if (!UpdateData(TRUE))
        return;
    qvx_drive::TransferManager* manager = Manager();
    qvx_drive::DriveModel* edited = Model(1);
    if (manager == nullptr || edited == nullptr)
        return;
    // Each write only after the one before it succeeded.
    edited->GetSoftware().GetUserParameters().SetDriveName(m_values.name);
    // A refusal here returns before m_lastRead is renewed. The same holds for the later writes:
    // after a failure at the second one the name has been written, but the page still compares
    // with the old values.
    if (!manager->WriteTransfer(kUserParametersClass, true, false))
        return;
    qvx_drive::DriveConfigurationSettings& settings = edited->GetControl().GetDriveConfiguration();
    settings.SetSecondConfigurationEnabled(m_values.secondConfiguration != 0);
    // Disabling the second configuration also resets its source 0, in the same write that turns it
    // off.
    if (m_values.secondConfiguration == 0) {
        if (qvx_drive::CommandConfiguration* second = settings.GetConfiguration(1))
            second->SetSource(0, qvx_drive::ControlSource(0, 0));
    }
    settings.SetSecondGainSetEnabled(m_values.secondGainSet != 0);
    settings.SetStandAloneMode(m_values.standAlone == 1);
    if (!manager->WriteTransfer(kConfigurationClass, false, false))
        return;
    // Skips the network write when no protocol is selected, as on a drive without PowerLink, and
    // keeps the index inside the three entries of kProtocolValues.
    if (m_values.protocol >= 0 && m_values.protocol < 3) {
        const int protocol = kProtocolValues[m_values.protocol];
        manager->EnsureTransfer(kNetworkClass);
        edited->GetNetwork().GetNetwork().SetKind(protocol);
        if (!manager->WriteTransfer(kNetworkClass, false, false))
            return;
        // For Ethernet or Modbus the CANopen initial mode is set to kCANOpenUnset as well, but
        // only after the protocol itself has been written.
        if (protocol != kPowerLink) {
            manager->EnsureTransfer(kCANOpenClass);
            edited->GetNetwork().GetCANOpen().SetInitialMode(kCANOpenUnset);
            if (!manager->WriteTransfer(kCANOpenClass, false, false))
                return;
        }
    }
    m_lastRead = m_values;
    SetValidFlag(true);
    SetApplyState(false, 0);
    if (IEditingServices* services = GetEditingServices())
        services->SetProjectModified();
    m_applied = true;
}

// OnApply changes the edited model before each write, so a failed write leaves its values there.
// Copying from the drive model drops them for the name and the three configuration flags. Both
// transfers are ensured first, so that the copy doesn't start from values not yet fetched.
void CDriveSettingsView::OnCloseView()
{
    qvx_drive::TransferManager* manager = Manager();
    qvx_drive::DriveModel* drive = Model(0);
    qvx_drive::DriveModel* edited = Model(1);
    if (manager == nullptr || drive == nullptr || edited == nullptr)
        return;
    manager->EnsureTransfer(kUserParametersClass);
    manager->EnsureTransfer(kConfigurationClass);
    edited->GetSoftware().GetUserParameters().SetDriveName(drive->GetSoftware().GetUserParameters().GetDriveName());
    const qvx_drive::DriveConfigurationSettings& from = drive->GetControl().GetDriveConfiguration();
    qvx_drive::DriveConfigurationSettings& to = edited->GetControl().GetDriveConfiguration();
    to.SetSecondConfigurationEnabled(from.IsSecondConfigurationEnabled());
    to.SetSecondGainSetEnabled(from.IsSecondGainSetEnabled());
    to.SetStandAloneMode(from.IsStandAloneMode());
}
