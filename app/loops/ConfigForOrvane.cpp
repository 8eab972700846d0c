/*
 * Compares the drive's settings with those the Orvane library needs, shows the differences as list
 * lines and makes the changes on Apply. CollectChanges only reads, from the command configuration
 * and the IPellix server, while ApplyChanges sets values and writes them to the drive. Both judge
 * events through IsLatched over the same two event lists, so the lines shown and the counts
 * changed follow one rule. The server helpers turn a failed call into a COM error, which
 * OnInitDialog, Refresh and Apply catch and report. In ApplyChanges the order matters: the CANopen
 * command is stopped before the COB-IDs are written and started last.
 */
#include "app/loops/ConfigForOrvane.h"

#include "app/framework/texts/ConfigurationTexts.h"

#include "app/framework/editing/EditingServices.h"
#include "app/loops/LoopPaneSupport.h"
#include "app/model/CommandConfiguration.h"
#include "app/model/ControlSection.h"
#include "app/model/ControlSource.h"
#include "app/model/DriveModel.h"
#include "app/model/ParameterCodes.h"
#include "app/model/StartupOptionsSettings.h"
#include "app/model/transfer/TransferManager.h"
#include "app/resources/CommandSourceResources.h"
#include "platform/ui/DataExchange.h"

using namespace kv_resources;

namespace {

constexpr int kStartupOptionsClass = 39;
constexpr LONG kDeadbandOption = 0x2F0012;
constexpr LONG kStartupWord = 0x2A0000;
constexpr LONG kPhaseDetectConfiguration = 0x2A0001;
// The whole start-up word; from feature level 48 0x2A0000 answers its bit 0
// only.
constexpr LONG kWholeStartupWord = 0x2A0002;
constexpr LONG kFeedbackDevice = 0x2D0003;
constexpr LONG kDriveAddress = qvx_drive::codes::kCanAddress;
constexpr LONG kReceivePdo24CobId = 0x490008;
constexpr LONG kReceivePdo26CobId = 0x490014;
constexpr LONG kCobIdBlock = 0x40490000;
constexpr LONG kReceivePdo24Transmission = 0x4A0011;
constexpr LONG kReceivePdo26Transmission = 0x4A001D;
constexpr LONG kPdoConfigurationBlock = 0x404A0000;
constexpr LONG kCanOpenCommand = 0x4D000B;
constexpr LONG kRecoveryCountBlock = 0x402B0000;
// The drive address is added to this base, so a drive at address 5 gets 0x535, while the COB-ID
// for PDO 26 is the same at each address.
constexpr LONG kPdo24CobIdBase = 0x530;
constexpr LONG kPdo26CobId = 0x500;
constexpr LONG kAsynchronousTransmission = 0xFF;
constexpr LONG kStopCanOpenCommand = 0x80;
constexpr LONG kStartCanOpenCommand = 1;
constexpr ULONG kVerifiedWait = 1000;
// This and the next constant are masks for single bits of the start-up word: a word of 0x5 has
// both the bridge disabled and phase detection on at power-up.
constexpr int kStartupBridgeDisabled = 0x1;
constexpr int kStartupPhaseDetect = 0x4;
constexpr int kLastLatchableAction = 11;
constexpr int kIncrementalEncoder = 1;

const char* const kPositionLoopLine = "Position Loop - Enable";
const char* const kVelocityLoopLine = "Velocity Loop - Enable";
const char* const kDeadbandLine = "Deadband - Disable";
const char* const kGearingLine = "Gearing - Disable";
const char* const kPhaseDetectImmediatelyLine = "Phase Detect - Immediately";
const char* const kPhaseDetectOnFirstEnableLine = "Phase Detect - On First Enable Following Power-up";
const char* const kDisableBridgeLine = "Power-up Action - Disable Bridge";
const char* const kLatchedSuffix = " - Latched";

void Check(HRESULT hr)
{
    qvx::com::ThrowIfFailed(hr, IID_IPellix);
}

// A failed call throws out of Check, so the 0 that value starts with is not returned in place of a
// real reading.
LONG GetInt(IPellix& pellix, LONG code)
{
    LONG value = 0;
    PARAMETER_ERRORS error = PARAMETER_ERRORS(0);
    Check(pellix.GetParameterValueInt(code, &value, &error));
    return value;
}

// Hands the value to the server only; the callers follow with Write on a code or block to send it
// to the drive.
void SetInt(IPellix& pellix, LONG code, LONG value)
{
    PARAMETER_ERRORS error = PARAMETER_ERRORS(0);
    Check(pellix.SetParameterValueInt(code, value, &error));
}

bool IsAvailable(IPellix& pellix, LONG code)
{
    LONG result = 0;
    Check(pellix.IsAvailable(code, &result));
    return result != 0;
}

void Write(IPellix& pellix, LONG code)
{
    LONG result = 0;
    Check(pellix.WriteParameterToDrive(code, &result));
}

// The application's server; without one the program's COM error.
CComPtr<IPellix> Server()
{
    CComPtr<IPellix> pellix;
    if (IEditingServices* services = GetEditingServices())
        services->GetPellix(pellix);
    // Raising the error here lets callers dereference the returned pointer without a null test of
    // their own.
    if (!pellix)
        qvx::com::_com_issue_errorex(E_POINTER, nullptr, IID_IPellix);
    return pellix;
}

// Option codes whose phase detection waits for the first enable after
// power-up (with an incremental encoder).
bool WaitsForFirstEnable(int optionCode)
{
    return optionCode == 0 || optionCode == 3;
}

// An event counts as latched unless it has a latchable action and a recovery count above 0. Action
// 3 with 5 recoveries answers false, action 3 with 0 recoveries true. Action 0 answers true
// whatever the count, because there is nothing to change, and the count is then not even read.
bool IsLatched(IPellix& pellix, int action, int recoveries)
{
    return !(CConfigForOrvane::IsLatchableEventAction(GetInt(pellix, action)) && GetInt(pellix, recoveries) > 0);
}

}  // namespace

BEGIN_MESSAGE_MAP(CConfigForOrvane, CCSConfigPane)
END_MESSAGE_MAP()

CConfigForOrvane::CConfigForOrvane(CWnd* parent) : CCSConfigPane((EnsureCommandSourceResources(), kTemplateId), parent)
{
}

const std::vector<CConfigForOrvane::LatchedEvent>& CConfigForOrvane::Events()
{
    // The fault events the event pages configure, in their order.
    static const std::vector<LatchedEvent> events = [] {
        // The table is copied once, on the first call, and the static vector is shared by later
        // calls. The names stay plain pointers, so the strings in the table must outlive it.
        std::vector<LatchedEvent> all;
        all.reserve(FaultEventTable.size());
        for (const FaultEvent& event : FaultEventTable)
            all.push_back({event.name, event.actionCode, event.retryCode});
        return all;
    }();
    return events;
}

const std::vector<CConfigForOrvane::ProbedEvent>& CConfigForOrvane::ProbedEvents()
{
    // Each text already ends in the latched suffix, unlike the names from Events, so
    // CollectChanges adds nothing to it. The first two rows share a probe with opposite flags, so
    // exactly one of them is handled on a given drive.
    static const std::vector<ProbedEvent> events = {
        {0x35000F, true, 0x280032, 0x2B0012, "User Dynamic Brake - Latched"},
        {0x35000F, false, 0x280038, 0x2B0031, "User Aux. Disable - Latched"},
        {0x31000F, true, 0x280012, 0x2B0016, "Zero Velocity - Latched"},
        {0x300017, true, 0x28001C, 0x2B001D, "Command Limiter Active - Latched"},
        {0x30001A, true, 0x28001F, 0x2B0020, "In Home Position - Latched"},
    };
    return events;
}

bool CConfigForOrvane::IsLatchableEventAction(int action)
{
    // Both ends are included: 1 and 11 pass, 0 and 12 do not.
    return action >= 1 && action <= kLastLatchableAction;
}

std::vector<CConfigForOrvane::LatchedEvent> CConfigForOrvane::HandledProbedEvents(IPellix& pellix)
{
    std::vector<LatchedEvent> handled;
    for (const ProbedEvent& event : ProbedEvents()) {
        // Comparing with whenAvailable lets a row ask for a missing probe as well as a present
        // one: with 0x35000F unavailable, the row flagged false is taken and the one flagged true
        // is left out.
        if (IsAvailable(pellix, event.probe) == event.whenAvailable)
            handled.push_back({event.text, event.action, event.recoveries});
    }
    return handled;
}

void CConfigForOrvane::DoDataExchange(CDataExchange* pDX)
{
    CCSConfigPane::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_CS_ORVANE_LIST, m_list);
}

BOOL CConfigForOrvane::OnInitDialog()
{
    CCSConfigPane::OnInitDialog();
    // The column goes in before the list is filled, since the lines are the items' text in column
    // 0, which is also where GetChangeLines reads them back.
    m_list.InsertColumn(0, "", LVCFMT_LEFT, 360);
    try {
        BuildChangeList();
    } catch (const _com_error& error) {
        ReportSourcePaneError(error);
    }
    return TRUE;
}

void CConfigForOrvane::Refresh()
{
    try {
        // Refresh may be called before the pane has a window; there is then no list to empty or
        // fill.
        if (m_list.GetSafeHwnd() == nullptr)
            return;
        // The old lines go first, so if the server fails during the rebuild the list stays empty
        // instead of showing outdated changes.
        m_list.DeleteAllItems();
        BuildChangeList();
    } catch (const _com_error& error) {
        ReportSourcePaneError(error);
    }
}

bool CConfigForOrvane::Apply()
{
    try {
        ApplyChanges();
    } catch (const _com_error& error) {
        ReportSourcePaneError(error);
    }
    return true;
}

void CConfigForOrvane::ClearSource()
{
    if (m_commandConfiguration != nullptr)
        m_commandConfiguration->SetSource(qvx_drive::kSlotCommandInput,
                                          qvx_drive::ControlSource(qvx_drive::kSourceNone, 0));
}

std::vector<std::string> CConfigForOrvane::GetChangeLines() const
{
    std::vector<std::string> lines;
    if (m_list.GetSafeHwnd() == nullptr)
        return lines;
    for (int item = 0; item < m_list.GetItemCount(); ++item)
        lines.push_back(m_list.GetItemText(item, 0));
    return lines;
}

void CConfigForOrvane::BuildChangeList()
{
    if (m_list.GetSafeHwnd() == nullptr)
        return;
    // CollectChanges finishes before the first insertion, so a COM error on the way leaves no
    // half-built list. Appending at the current item count keeps the order of the lines.
    for (const std::string& line : CollectChanges())
        m_list.InsertItem(m_list.GetItemCount(), line);
}

std::vector<std::string> CConfigForOrvane::CollectChanges()
{
    std::vector<std::string> lines;
    const CComPtr<IPellix> server = Server();
    IPellix& pellix = *server;
    const qvx_drive::CommandConfiguration* command = m_commandConfiguration;

    // 1 to 3: the loops, and the modifiers unless the source is PVT already.
    if (command != nullptr) {
        if (!command->UsesPositionLoop())
            lines.emplace_back(kPositionLoopLine);
        if (!command->UsesVelocityLoop())
            lines.emplace_back(kVelocityLoopLine);
        const qvx_drive::ControlSource pvt(qvx_drive::kSourceLibraryCommand, 0);
        // With PVT already selected, deadband and gearing are not listed even if they are enabled.
        if (!command->SourceEquals(qvx_drive::kSlotCommandInput, pvt)) {
            if (command->IsDeadbandEnabled() && IsAvailable(pellix, kDeadbandOption))
                lines.emplace_back(kDeadbandLine);
            if (command->IsGearingEnabled())
                lines.emplace_back(kGearingLine);
        }
    }

    // 4: phase detection, from the whole start-up word.
    const LONG word = GetInt(pellix, IsAvailable(pellix, kWholeStartupWord) ? kWholeStartupWord : kStartupWord);
    IEditingServices* services = GetEditingServices();
    const int option = services != nullptr ? services->GetOptionCode() : 0;
    const bool waits = WaitsForFirstEnable(option);
    // The feedback device is read only for option codes that wait for the first enable. If such a
    // drive has another kind of feedback, neither phase-detect line is added below.
    const bool incremental = waits && GetInt(pellix, kFeedbackDevice) == kIncrementalEncoder;
    if (IsAvailable(pellix, kPhaseDetectConfiguration)) {
        const LONG configuration = GetInt(pellix, kPhaseDetectConfiguration);
        // Immediate detection needs the power-up bit set and a configuration of 0; detection on
        // first enable needs the same bit with a configuration other than 0. With word 0x5 and
        // configuration 0, option code 1 adds no line, but option code 0 with an incremental
        // encoder adds the first-enable line.
        const bool atPowerUp = (word & kStartupPhaseDetect) != 0;
        if (!waits) {
            if (!(atPowerUp && configuration == 0))
                lines.emplace_back(kPhaseDetectImmediatelyLine);
        } else if (incremental) {
            if (!(atPowerUp && configuration != 0))
                lines.emplace_back(kPhaseDetectOnFirstEnableLine);
        }
    } else if (!waits) {
        if (word == 0)
            lines.emplace_back(kPhaseDetectImmediatelyLine);
    } else if (incremental) {
        // Without the configuration parameter the two kinds of detection cannot be told apart
        // here, so this line is added whatever the word holds.
        lines.emplace_back(kPhaseDetectOnFirstEnableLine);
    }

    // 5: the bridge stays disabled at power-up.
    if ((word & kStartupBridgeDisabled) == 0)
        lines.emplace_back(kDisableBridgeLine);

    // 6: events that do not latch yet.
    for (const LatchedEvent& event : Events()) {
        // Availability is tested first so that IsLatched does not read an action the drive does
        // not have.
        if (IsAvailable(pellix, event.action) && !IsLatched(pellix, event.action, event.recoveries))
            lines.push_back(std::string(event.name) + kLatchedSuffix);
    }
    for (const LatchedEvent& event : HandledProbedEvents(pellix)) {
        if (!IsLatched(pellix, event.action, event.recoveries))
            lines.emplace_back(event.name);
    }
    return lines;
}

void CConfigForOrvane::ApplyChanges()
{
    const CComPtr<IPellix> server = Server();
    IPellix& pellix = *server;
    IEditingServices* services = GetEditingServices();

    // 1: PVT as command source, without deadband or gearing.
    if (m_commandConfiguration != nullptr) {
        m_commandConfiguration->SetSource(qvx_drive::kSlotCommandInput,
                                          qvx_drive::ControlSource(qvx_drive::kSourceLibraryCommand, 0));
        m_commandConfiguration->SetDeadbandEnabled(false);
        m_commandConfiguration->SetGearingEnabled(false);
    }

    // 2 and 3: the bridge disabled at power-up and the phase detection the
    // hardware needs, written when they changed.
    qvx_drive::TransferManager* manager = loop_panes::Manager();
    qvx_drive::DriveModel* driveValues = loop_panes::DriveValues();
    qvx_drive::DriveModel* edited = loop_panes::Edited();
    // If the manager or either model is missing, only the start-up options are skipped; the
    // CANopen and event steps still run.
    if (manager != nullptr && driveValues != nullptr && edited != nullptr) {
        manager->EnsureTransfer(kStartupOptionsClass);
        qvx_drive::StartupOptionsSettings& options = edited->GetControl().GetStartupOptions();
        options.SetSoftwareEnable(false);
        const int option = services != nullptr ? services->GetOptionCode() : 0;
        // The same option-code and encoder test as in CollectChanges. A waiting option code with
        // other feedback leaves the phase-detect setting as it was edited.
        if (!WaitsForFirstEnable(option))
            options.SetPhaseDetect(qvx_drive::StartupOptionsSettings::kPhaseDetectNone);
        else if (GetInt(pellix, kFeedbackDevice) == kIncrementalEncoder)
            options.SetPhaseDetect(qvx_drive::StartupOptionsSettings::kPhaseDetectOnFirstEnable);
        // The edited options are compared with the drive's, so an unchanged set causes no
        // transfer.
        if (!options.Equals(driveValues->GetControl().GetStartupOptions()))
            manager->WriteTransfer(kStartupOptionsClass, false, false);
    }

    // 4: the CANopen settings: the two receive PDOs' COB-IDs written while
    // the CANopen command is stopped (verified and awaited), their
    // transmission types, then the command started again.
    const LONG address = GetInt(pellix, kDriveAddress);
    // The new COB-IDs are only set at this point; they go to the drive with the block write
    // further down, once the stop command has been sent.
    SetInt(pellix, kReceivePdo24CobId, address + kPdo24CobIdBase);
    SetInt(pellix, kReceivePdo26CobId, kPdo26CobId);
    SetInt(pellix, kCanOpenCommand, kStopCanOpenCommand);
    ULONG ticket = 0;
    LONG result = 0;
    Check(pellix.WriteParameterVerifiedToDrive(static_cast<ULONG>(kCanOpenCommand), &ticket, &result));
    // A ticket of 0 leaves no message to wait for. Otherwise the wait comes before the COB-ID
    // block is written, because that write relies on the stop.
    if (ticket != 0) {
        ULONG status = 0;
        ULONG sent = 0;
        Check(pellix.MessageVerifiedSentStatus(ticket, &status, kVerifiedWait, &sent));
    }
    Write(pellix, kCobIdBlock);
    SetInt(pellix, kReceivePdo24Transmission, kAsynchronousTransmission);
    SetInt(pellix, kReceivePdo26Transmission, kAsynchronousTransmission);
    Write(pellix, kPdoConfigurationBlock);
    // The start comes after both block writes, so that CANopen resumes with the new COB-IDs and
    // transmission types in place.
    SetInt(pellix, kCanOpenCommand, kStartCanOpenCommand);
    Write(pellix, kCanOpenCommand);

    // 5 and 6: every event that does not latch yet is made to.
    for (const LatchedEvent& event : Events()) {
        // Only the recovery count is changed, the event's action stays as configured. A count of 0
        // is enough to make IsLatched answer true, so a second Apply finds nothing to set here.
        if (!IsLatched(pellix, event.action, event.recoveries))
            SetInt(pellix, event.recoveries, 0);
    }
    for (const LatchedEvent& event : HandledProbedEvents(pellix)) {
        if (!IsLatched(pellix, event.action, event.recoveries))
            SetInt(pellix, event.recoveries, 0);
    }
    // One block write sends the counts set by both loops. Should it or an earlier call throw, the
    // project is not marked as configured.
    Write(pellix, kRecoveryCountBlock);

    // 7: the project is configured for the library.
    if (services != nullptr)
        services->SetOrvaneEnabled(true);
}
