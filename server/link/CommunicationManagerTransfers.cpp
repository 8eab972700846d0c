// The connection probe, the wind-down before a port closes, the switch to
// another interface type and the two project transfers of
// CCommunicationManager. They run on the caller's thread and drive the
// communication thread through the queue and tickets.

#include <algorithm>
#include <array>
#include <deque>
#include <functional>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>

#include "interfaces/PellixTypes.h"
#include "server/link/CommunicationManager.h"
#include "server/link/InterfaceSelector.h"
#include "server/link/TicketStatus.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Parameter codes and blocks the probe and the transfers name.
constexpr std::uint32_t kFirmwareVersionTextId = 0x2C0001;
constexpr std::uint32_t kConfigurationWordId = 0x2C000C;
constexpr std::uint32_t kOperationalModeId = 0x200000;
constexpr std::uint32_t kAmplifierEnableBlock = 0x40130000;
constexpr std::uint32_t kPowerBoardBlock = 0x40190000;
constexpr std::uint32_t kControlBoardBlock = 0x40230000;
constexpr std::uint32_t kControlBoardFirmwareBlock = 0x402C0000;
constexpr std::uint32_t kFunctionalityBlock = 0x404E0000;
constexpr std::uint32_t kCanOpenParametersBlock = 0x40470000;
constexpr std::uint32_t kControlBoardNameId = 0x230001;
constexpr std::uint32_t kPowerBoardNameId = 0x190001;
constexpr std::uint32_t kPowerBoardTimeBaseId = 0x190023;
constexpr std::uint32_t kCurrentLoopWrites[] = {0x30006, 0x30008};
// CANopen values a project write keeps across the read of their block
// (0x47000B shares its member with 0x47000C).
constexpr std::uint32_t kKeptCanOpenValues[] = {0x470006, 0x470007, 0x47000B, 0x47000D, 0x47000E};

// The identification a CAN link assumes until the drive tells its own.
constexpr const char* kCanIdentification = "SSL300EE 2.2";

// Waits of the probe and the transfers. A wait for replies ends as soon as
// they are in; its limit only bounds a drive that stays silent, so it allows
// for a slow or loaded link: a version text taken before its reply is in
// would leave the whole session on another release's layouts.
constexpr auto kFirmwareTextWait = 2000ms;
constexpr auto kDrainSettle = 50ms;
constexpr auto kDrainLimit = 220 * 55ms;
// What is left after the port closed ends within a pause after a failed try.
constexpr auto kAfterCloseLimit = 2000ms;
constexpr auto kCollectSlice = 55ms;
constexpr int kCollectSlices = 546;  // about 30 s for a whole project
constexpr auto kBoardReadWait = 20 * 50ms;
constexpr auto kBlockReadWait = 40 * 50ms;

bool IsSerialLineType(std::int32_t type)
{
    return type == RS_232 || type == RS_485 || type == USB;
}

bool Contains(const std::string& text, std::string_view part)
{
    return text.find(part) != std::string::npos;
}

std::string UpToNul(std::string text)
{
    const std::size_t nul = text.find('\0');
    if (nul != std::string::npos)
        text.resize(nul);
    return text;
}

// A board name reduced to the base the compatibility test compares: a
// leading "Y" or "y" dropped, then the characters before the one that
// precedes the first "-" (with no "-", all but the last character). No
// value when the name is too short to reduce (its first character after
// the "Y" is the "-", or nothing is left).
std::optional<std::string> BoardBase(std::string name)
{
    name = UpToNul(std::move(name));
    if (!name.empty() && (name.front() == 'Y' || name.front() == 'y'))
        name.erase(0, 1);
    const std::size_t dash = name.find('-');
    const std::size_t keep = dash == std::string::npos ? name.size() : dash;
    if (keep == 0)
        return std::nullopt;
    name.resize(keep - 1);
    if (name.empty())
        return std::nullopt;
    return name;
}

}  // namespace

void CCommunicationManager::ResetStoreForProbe()
{
    endReached_ = false;
    endSeen_ = false;
    if (IProjectTransferServices* services = transfer_)
        services->ResetForNewConnection();
}

void CCommunicationManager::AfterConnect()
{
    IProjectTransferServices* services = transfer_;
    if (services == nullptr)
        return;
    QueueRead(kFirmwareVersionTextId);
    WaitForIdle(kFirmwareTextWait);
    services->ApplyFirmwareVersion(services->GetFirmwareVersion());
    if (services->GetIntValue(kOperationalModeId) >= 3)
        QueueRead(kAmplifierEnableBlock);
}

bool CCommunicationManager::WaitForIdle(std::chrono::milliseconds limit)
{
    const auto idle = [this] { return QueueLength() == 0 && !busy_ && !readBackPending_ && !canPartsPending_; };
    if (IReplyClock* const clock = replyClock_) {
        if (!clock->WaitUntil(clock->Now() + limit, idle))
            return false;
        // Delivery runs on the line's real time.
        return events_->Flush(Clock::now() + limit);
    }
    const Clock::time_point deadline = Clock::now() + limit;
    {
        // The communication thread notifies after every message it ends and
        // whenever the queue is emptied.
        std::unique_lock guard(idleLock_);
        if (!idleChanged_.wait_until(guard, deadline, idle))
            return false;
    }
    // What the work raised reaches the handlers before the caller goes on.
    return events_->Flush(deadline);
}

void CCommunicationManager::NotifyIdleChanged()
{
    {
        std::lock_guard guard(idleLock_);
    }
    idleChanged_.notify_all();
}

bool CCommunicationManager::DrainQueue()
{
    const bool wasConnected = connected_.exchange(0) != 0;
    SleepOnWaitClock(kDrainSettle);
    // The work in flight finishes, its retries included (about 12 s at most).
    const bool drained = !wasConnected || WaitForIdle(kDrainLimit);
    EnablePolling(false);
    // The transport lets its call in progress end first. The port stays
    // closed: what is still queued or on its way ends at its next step
    // without a byte on the wire, and is waited for, so that no event of
    // it comes after the wind-down.
    ++portClosings_;
    CloseLinkPort(link_);
    EmptyQueue();
    WaitForIdle(kAfterCloseLimit);
    return drained;
}

void CCommunicationManager::StopThread()
{
    stopRequested_ = true;
    SetWorkEvent();
    if (thread_.joinable() && thread_.get_id() == std::this_thread::get_id()) {
        // Asked on the thread itself: it cannot wait for itself.
        LogReportedFault("the communication thread was asked to stop itself");
        thread_.detach();
        return;
    }
    // The thread ends within the reply time-out of the message in flight;
    // it is always waited for, so one manager never has two threads.
    if (thread_.joinable())
        thread_.join();
}

void CCommunicationManager::JoinThreadWithin(std::chrono::milliseconds limit)
{
    if (!thread_.joinable())
        return;
    if (thread_.get_id() == std::this_thread::get_id()) {
        LogReportedFault("the communication thread was asked to stop itself");
        thread_.detach();
        return;
    }
    const std::shared_ptr<ThreadEnd> end = threadEnd_;
    bool ended = true;
    if (end) {
        std::unique_lock guard(end->lock);
        ended = end->ended.wait_for(guard, limit, [&] { return end->done; });
    }
    if (ended) {
        thread_.join();
        return;
    }
    LogReportedFault("the communication thread did not end within " + std::to_string(limit.count()) +
                     " ms and was abandoned");
    thread_.detach();
}

void CCommunicationManager::StartThread()
{
    stopRequested_ = false;
    try {
        auto end = std::make_shared<ThreadEnd>();
        threadEnd_ = end;
        thread_ = std::thread([this, end, can = interfaceType_ == CAN_KVASER] {
            if (can)
                CanCommThreadProc();
            else
                CommThreadProc();
            {
                std::lock_guard guard(end->lock);
                end->done = true;
            }
            end->ended.notify_all();
        });
    } catch (const std::system_error& e) {
        LogReportedFault(std::string("the communication thread could not be started: ") + e.what());
    }
}

std::int32_t CCommunicationManager::SetDriveCommunicationInterface(std::int32_t type)
{
    std::lock_guard guard(switchLock_);
    EnablePolling(false);
    pollOutstanding_ = false;
    // The thread must be gone before its transport is replaced.
    StopThread();
    const std::int32_t code = SetLinkInterfaceType(link_, type);
    if (code == INTERFACE_OK) {
        interfaceType_ = type;
        if (IProjectTransferServices* services = transfer_) {
            if (type == CAN_KVASER)
                services->ApplyFirmwareVersion(kCanIdentification);
            else
                services->ApplyFirmwareVersion(services->GetDriveIdentification());
        }
    }
    // The thread of the type in force: the CAN variant for a CAN link.
    StartThread();
    return code;
}

bool CCommunicationManager::CollectTicketStatuses(std::deque<std::uint32_t>& tickets,
                                                  const std::function<void(std::int32_t)>& onStatus)
{
    const Clock::time_point deadline = WaitNow() + kCollectSlice * kCollectSlices;
    while (!tickets.empty()) {
        if (connected_ == 0)
            return false;
        const Clock::time_point now = WaitNow();
        if (now >= deadline)
            return false;
        std::int32_t status = 0;
        if (WaitTicketOnWaitClock(tickets.front(), std::min(deadline, now + kCollectSlice), &status)) {
            tickets.pop_front();
            onStatus(status);
        }
    }
    return connected_ != 0;
}

std::int32_t CCommunicationManager::ReadAllBlocksFromDrive()
{
    IProjectTransferServices* services = transfer_;
    if (services == nullptr)
        return 0;

    QueueRead(services->GetReadEntryId(kPowerBoardBlock));
    std::deque<std::uint32_t> tickets;
    for (std::uint32_t id = services->StartReadIteration(); id != 0; id = services->NextReadableBlock())
        tickets.push_back(QueueVerifiedRead(id));
    QueueRead(kFunctionalityBlock);
    QueueRead(kControlBoardBlock);
    tickets.push_back(QueueVerifiedRead(kControlBoardFirmwareBlock));

    // A block the drive did not answer leaves the project incomplete; a
    // drive status other than success, or a block not sent because the
    // drive lacks it, does not.
    bool checksumFailed = false;
    bool incomplete = false;
    const bool collected = CollectTicketStatuses(tickets, [&](std::int32_t status) {
        if (status == ticket_status::kBlockChecksum)
            checksumFailed = true;
        else if (status < 0 && status != ticket_status::kNotSent)
            incomplete = true;
    });
    // Only the tickets of this read that were not collected: statuses of
    // other callers' tickets stay theirs.
    ForgetTickets(tickets);
    if (!collected || incomplete)
        return 0;
    return checksumFailed ? 3 : 1;
}

std::int32_t CCommunicationManager::WriteProjectBlocks(bool checkCompatibility, const std::string& firmwareText)
{
    IProjectTransferServices* services = transfer_;
    if (services == nullptr)
        return 0;

    // The project's identity as it stands, before the drive's replaces it.
    const std::string projectControlBoard = services->GetTextValue(kControlBoardNameId);
    const std::string projectPowerBoard = services->GetTextValue(kPowerBoardNameId);
    const double projectTimeBase = services->GetDoubleValue(kPowerBoardTimeBaseId);
    const std::uint32_t projectConfiguration = services->GetProjectConfigurationWord();

    // The board names decide whether the project may go into this drive:
    // when they are checked, both name reads must have come back, or the
    // test would compare the project's names with themselves. A failed read
    // of the firmware values only leaves their older copy.
    const std::uint32_t powerTicket = QueueVerifiedRead(services->GetReadEntryId(kPowerBoardBlock));
    const std::uint32_t controlTicket = QueueVerifiedRead(services->GetReadEntryId(kControlBoardBlock));
    const std::uint32_t boardTicket = QueueVerifiedRead(services->GetReadEntryId(kControlBoardFirmwareBlock));
    const Clock::time_point boardDeadline = WaitNow() + kBoardReadWait;
    std::int32_t nameReadStatus = ticket_status::kSuccess;
    bool nameReadsAnswered = powerTicket != 0 && controlTicket != 0;
    for (const std::uint32_t ticket : {powerTicket, controlTicket, boardTicket}) {
        if (ticket == 0)
            continue;
        std::int32_t status = 0;
        if (!WaitTicketOnWaitClock(ticket, boardDeadline, &status)) {
            ForgetTickets({ticket});
            if (ticket != boardTicket)
                nameReadsAnswered = false;
        } else if (ticket != boardTicket && status != ticket_status::kSuccess &&
                   nameReadStatus == ticket_status::kSuccess) {
            nameReadStatus = status;
        }
    }
    std::int32_t status = 0;

    const std::string driveControlBoard = services->GetTextValue(kControlBoardNameId);
    const std::string drivePowerBoard = services->GetTextValue(kPowerBoardNameId);
    const std::string driveFirmware = services->GetFirmwareVersion();
    const double driveTimeBase = services->GetDoubleValue(kPowerBoardTimeBaseId);
    const auto driveConfiguration = static_cast<std::uint32_t>(services->GetIntValue(kConfigurationWordId));

    if (checkCompatibility && (!nameReadsAnswered || nameReadStatus != ticket_status::kSuccess)) {
        services->SetTextValue(kControlBoardNameId, projectControlBoard);
        services->SetTextValue(kPowerBoardNameId, projectPowerBoard);
        // A status the drive gave is passed on; a read that never came back
        // or was never sent is a lost link or a wait that ran out.
        return nameReadsAnswered && nameReadStatus > 0 ? nameReadStatus : 0;
    }
    if (checkCompatibility) {
        std::int32_t code = 0;
        if (!CheckBoardCompatibility(projectControlBoard, projectPowerBoard, services->GetProjectVersionText(),
                                     projectConfiguration, driveControlBoard, drivePowerBoard, firmwareText,
                                     driveConfiguration, &code)) {
            services->SetTextValue(kControlBoardNameId, projectControlBoard);
            services->SetTextValue(kPowerBoardNameId, projectPowerBoard);
            return code;
        }
    }

    const bool burnPending = services->IsFirmwareBurnPending();
    if (burnPending && services->IsModeName(driveFirmware))
        services->PrepareProjectForWrite();
    if (driveTimeBase != projectTimeBase)
        services->RescaleValues(projectTimeBase, driveTimeBase);
    services->MigrateProjectData(services->GetProjectVersionText(), firmwareText);

    QueueRead(services->GetReadEntryId(kPowerBoardBlock));

    std::array<std::int64_t, std::size(kKeptCanOpenValues)> kept{};
    for (std::size_t i = 0; i < kept.size(); ++i)
        kept[i] = services->GetIntValue(kKeptCanOpenValues[i]);
    if (!burnPending) {
        const std::uint32_t ticket = QueueVerifiedRead(kCanOpenParametersBlock);
        if (ticket != 0 && !WaitTicketOnWaitClock(ticket, WaitNow() + kBlockReadWait, &status))
            ForgetTickets({ticket});
        for (std::size_t i = 0; i < kept.size(); ++i)
            services->SetIntValue(kKeptCanOpenValues[i], kept[i]);
    }

    std::deque<std::uint32_t> tickets;
    bool failed = false;
    bool incomplete = false;
    std::int32_t lastFailure = 0;
    const auto note = [&](std::int32_t s) {
        if (s < 0) {
            incomplete = true;
        } else if (s != ticket_status::kSuccess) {
            failed = true;
            lastFailure = s;
        }
    };
    if (!IsSerialLineType(interfaceType_)) {
        // A drive whose firmware lacks these limits has no address for them:
        // their writes are not sent, and that does not fail the project.
        for (const std::uint32_t id : kCurrentLoopWrites)
            tickets.push_back(QueueVerifiedWrite(id));
        // The first statuses are taken while they come; a ticket still open
        // stays in the list for the collection below.
        const Clock::time_point deadline = WaitNow() + kBlockReadWait;
        for (std::size_t i = 0; i < tickets.size() && connected_ != 0;) {
            std::int32_t s = 0;
            if (WaitTicketOnWaitClock(tickets[i], std::min(deadline, WaitNow() + kCollectSlice), &s)) {
                if (s != ticket_status::kNotSent)
                    note(s);
                tickets.erase(tickets.begin() + static_cast<std::ptrdiff_t>(i));
            } else if (WaitNow() >= deadline) {
                break;
            }
        }
    }

    for (std::uint32_t id = services->StartWriteIteration(); id != 0; id = services->NextWritableBlock())
        if (services->HasReadAddress(id))
            tickets.push_back(QueueVerifiedWrite(id));

    const bool collected = CollectTicketStatuses(tickets, note);
    ForgetTickets(tickets);
    if (!collected || incomplete)
        return 0;
    // Any block that the drive did not answer with success fails the write,
    // whatever its status (a drive status of 0 included).
    return failed ? lastFailure : 1;
}

bool CCommunicationManager::CheckBoardCompatibility(std::string projectControlBoard, std::string projectPowerBoard,
                                                    std::string projectVersionText,
                                                    std::uint32_t projectConfigurationWord,
                                                    std::string driveControlBoard, std::string drivePowerBoard,
                                                    std::string firmwareText, std::uint32_t driveConfigurationWord,
                                                    std::int32_t* code)
{
    *code = 0;
    std::erase_if(projectControlBoard, [](char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\0'; });
    projectPowerBoard = UpToNul(std::move(projectPowerBoard));
    driveControlBoard = UpToNul(std::move(driveControlBoard));
    drivePowerBoard = UpToNul(std::move(drivePowerBoard));

    if (projectConfigurationWord != driveConfigurationWord) {
        *code = FILE_IS_NOT_COMPATIBLE_FEEDBACK_SENSORS_DIFFER;
        return false;
    }
    if (projectControlBoard.size() <= 1 || driveControlBoard.size() <= 1) {
        *code = FILE_IS_NOT_COMPATIBLE_NO_CONTROL_BOARD_NAME;
        return false;
    }
    if (projectPowerBoard.size() <= 1 || drivePowerBoard.size() <= 1) {
        *code = FILE_IS_NOT_COMPATIBLE_NO_POWER_BOARD_NAME;
        return false;
    }
    if (Contains(projectVersionText, "-g") && !Contains(firmwareText, "-g")) {
        *code = FILE_IS_NOT_COMPATIBLE_FEEDBACK_SENSORS_DIFFER;
        return false;
    }

    // A name too short to reduce matches nothing; a project control-board
    // base that is empty would match every drive, so it matches nothing too.
    const std::optional<std::string> projectControlBase = BoardBase(projectControlBoard);
    const std::optional<std::string> driveControlBase = BoardBase(driveControlBoard);
    const std::optional<std::string> projectPowerBase = BoardBase(projectPowerBoard);
    const std::optional<std::string> drivePowerBase = BoardBase(drivePowerBoard);

    bool controlAgrees = false;
    if (projectControlBase) {
        const std::string& base = *projectControlBase;
        std::optional<std::string> variant;
        std::string model;
        if (Contains(base, "TKL300") || Contains(base, "TKSL300")) {
            variant = base;
            if (Contains(base, "TKSL")) {
                (*variant)[5] = '2';
                model = "VELMORA";
            } else {
                (*variant)[4] = '2';
                model = "VELSINA";
            }
        }
        if (driveControlBase) {
            const std::string& drive = *driveControlBase;
            controlAgrees =
                drive == base || Contains(drive, base) || (variant && (drive == *variant || Contains(drive, *variant)));
        }
        controlAgrees = controlAgrees || (!model.empty() && Contains(driveControlBoard, model));
    }

    bool powerAgrees = false;
    if (projectPowerBase && projectPowerBase->size() >= 3 && drivePowerBase) {
        std::string variant = *projectPowerBase;
        variant[2] = variant[2] == 'G' ? 'K' : 'G';
        powerAgrees = *drivePowerBase == *projectPowerBase || *drivePowerBase == variant;
    }

    if (controlAgrees && powerAgrees)
        return true;
    *code = controlAgrees ? FILE_IS_NOT_COMPATIBLE_POWER_BOARD_NAMES_DIFFER
                          : FILE_IS_NOT_COMPATIBLE_CONTROL_BOARD_NAMES_DIFFER;
    return false;
}
