// Composition, locks and lifecycle of the drive session, and its
// connection, port and settings methods.

#include "server/session/DriveSession.h"

#include <thread>

#include "server/firmware/FirmwareBurn.h"
#include "server/guard/GuardValues.h"
#include "server/link/InterfaceSelector.h"
#include "server/session/SessionBurner.h"
#include "server/session/SessionStoreLink.h"
#include "server/session/StoreTransferServices.h"
#include "server/store/DriveParameterStore.h"
#include "server/store/StoreLinkServices.h"

namespace {

using namespace std::chrono_literals;

constexpr uint32_t kAccessControlId = 0x450000;
// After the probe the drive's firmware identity is read; give it its time.
constexpr auto kAfterProbeWait = 200ms;

}  // namespace

// Creates the parts first and then joins them by plain pointers and references. The session
// remains the owner, so no part may be replaced alone while others still point to it.
CDriveSession::CDriveSession(const ILinkSettings& settings)
{
    manager_ = std::make_unique<CCommunicationManager>(settings);
    store_ = std::make_unique<CDriveParameterStore>();
    burner_ = std::make_unique<CFirmwareBurn>();
    link_ = CreateInterfaceSelector();
    linkServices_ = std::make_unique<CStoreLinkServices>(*store_);
    storeLink_ = std::make_unique<CSessionStoreLink>(*manager_);
    transfers_ = std::make_unique<CStoreTransferServices>(*store_, *burner_);
    ownBurner_ = std::make_unique<CSessionBurner>(*burner_);
    burnerInUse_ = ownBurner_.get();

    manager_->SetOwner(this);
    manager_->SetLink(link_.get());
    manager_->SetStore(linkServices_.get());
    manager_->SetTransferServices(transfers_.get());
    store_->AttachLink(storeLink_.get());
    store_->amplifierEnableData.SetControlWordRequests(storeLink_.get());
    burner_->SetStore(store_.get());
    burner_->UseManager(*manager_, link_.get());

    // The layouts of the firmware the store assumes are in force before any
    // drive is connected.
    store_->ApplyFirmwareVersion(store_->GetDriveIdentification(), false);
}

CDriveSession::~CDriveSession()
{
    // No event handler may call into a session that is coming apart; from
    // inside a handler (the client released its last reference there) this
    // lets the delivery thread go, to end when the handler returns.
    manager_->StopEvents();
    // The store must let go of storeLink_ first, since that object refers to the manager destroyed
    // below.
    store_->AttachLink(nullptr);
    store_->amplifierEnableData.SetControlWordRequests(nullptr);
    // The engine's work goes through the manager, and the manager's thread
    // through the store and the selector: end them in that order.
    burner_.reset();
    manager_.reset();
}

void CDriveSession::SetErrorCallback(SessionErrorCallback callback)
{
    std::lock_guard guard(callbackLock_);
    errorCallback_ = std::move(callback);
}

void CDriveSession::SetFileErrorCallback(SessionFileErrorCallback callback)
{
    std::lock_guard guard(callbackLock_);
    fileErrorCallback_ = std::move(callback);
}

void CDriveSession::FileErrorEvent(int32_t code, const std::string& reason)
{
    SessionFileErrorCallback callback;
    {
        // The callback is copied so that it runs with the lock released. The mutex is not
        // recursive: a handler that sets a callback, or the fall-back to ErrorEventCallback, would
        // otherwise block on it.
        std::lock_guard guard(callbackLock_);
        callback = fileErrorCallback_;
    }
    if (callback)
        callback(code, reason);
    else
        ErrorEventCallback(code, 0);
}

void CDriveSession::ErrorEventCallback(int32_t code, int32_t value)
{
    SessionErrorCallback callback;
    {
        std::lock_guard guard(callbackLock_);
        callback = errorCallback_;
    }
    // With no callback set, the event is dropped.
    if (callback)
        callback(code, value);
}

int32_t CDriveSession::GetStoreInt(uint32_t code)
{
    // The parameter lock is recursive, so an operation that already holds it can call this.
    std::lock_guard guard(parameterLock_);
    int32_t value = 0;
    store_->GetParameterValueInt(code, value);
    return value;
}

int32_t CDriveSession::SetStoreInt(uint32_t code, int32_t value)
{
    std::lock_guard guard(parameterLock_);
    return store_->SetParameterValueInt(code, value);
}

bool CDriveSession::QueueWrite(uint32_t code)
{
    return manager_->QueueWrite(code);
}

bool CDriveSession::QueueVerifiedWrite(uint32_t code, uint32_t* ticket)
{
    // Covers the queuing only. The wait happens later under the ticket-status lock, so a slow
    // answer does not hold up other callers' writes.
    std::lock_guard guard(verifiedWriteLock_);
    *ticket = manager_->QueueVerifiedWrite(code);
    return *ticket != 0;
}

bool CDriveSession::QueueVerifiedRead(uint32_t code, uint32_t* ticket)
{
    std::lock_guard guard(verifiedReadLock_);
    *ticket = manager_->QueueVerifiedRead(code);
    return *ticket != 0;
}

bool CDriveSession::WaitTicket(uint32_t ticket, std::chrono::milliseconds timeout, int32_t* status)
{
    // Held for the whole wait: waiters take turns, and one may return later than its own timeout.
    // Ticket 0 answers false at once.
    std::lock_guard guard(ticketStatusLock_);
    return ticket != 0 && manager_->WaitTicketStatus(ticket, timeout, status);
}

bool CDriveSession::IsAvailable(uint32_t code)
{
    // An entry counts as missing only when both address and sub-index are 0; address 0 with
    // sub-index 3 is available.
    const ParameterEntry entry = store_->GetRequestDescriptor(1, code);
    return entry.address != 0 || entry.subIndex != 0;
}

std::string CDriveSession::GetComPort()
{
    return manager_->GetComPort();
}

std::string CDriveSession::GetBaudRate()
{
    return manager_->GetBaudRate();
}

bool CDriveSession::IsConnected() const
{
    return manager_->IsConnected();
}

void CDriveSession::ClearReadMarks()
{
    // Only the marks go; the cached bytes stay, but no longer count as the drive's.
    std::lock_guard storage(storageLock_);
    motionEngineRead_ = false;
    userMemoryRead_ = false;
}

int32_t CDriveSession::Connect(const std::string& projectFileName)
{
    // Read before the project is opened, because opening may replace it; it is put back even when
    // the open fails.
    const std::string baudRate = manager_->GetBaudRate();
    const int32_t opened = OpenProject(projectFileName);
    // The link keeps its own rate, whatever the project held.
    manager_->SetBaudRate(baudRate);
    if (opened != 1)
        return 0;

    if (OpenLinkPort(link_.get()) != INTERFACE_OK)
        return 0;
    // The probe's outcome is not taken from this call but from IsConnected, after the wait.
    manager_->AttemptToConnect();
    ClearReadMarks();
    std::this_thread::sleep_for(kAfterProbeWait);
    if (!manager_->IsConnected())
        return 0;

    // The queue takes only the code, so the value must be in the store before the write is queued.
    if (manager_->GetInterfaceType() == RS_232) {
        SetStoreInt(kAccessControlId, static_cast<int32_t>(qvx::guard::kOpenAccessValue));
        QueueWrite(kAccessControlId);
    }
    // Other results, such as 10 for firmware without a layout, become 0 here.
    return WriteProjectToDrive() == 1 ? 1 : 0;
}

int32_t CDriveSession::Disconnect()
{
    // Kept for the return value; whether the mode reset below works does not change the answer.
    const bool drained = manager_->DrainQueue();
    {
        // Released before the mode calls, as no operation may hold two session locks. The mark
        // makes the next size request ask the drive again.
        std::lock_guard storage(storageLock_);
        sizeNotRead_ = true;
    }

    ActiveDriveMode mode{};
    GetActiveDriveMode(&mode, UseCurrentValues);
    if (mode.CommandSourceControl == MotionEngineOutput) {
        // Only the three set selections carry over; every other field, the command source control
        // included, goes back to 0.
        ActiveDriveMode reset{};
        reset.GainSet = mode.GainSet;
        reset.ProfilerParameterSet = mode.ProfilerParameterSet;
        reset.SourceModifierParameterSet = mode.SourceModifierParameterSet;
        SetActiveDriveMode(reset, UseCurrentValues);
        // Taken only after SetActiveDriveMode has returned, because the store lock comes last in
        // the lock order.
        std::lock_guard guard(store_->StoreLock());
        store_->activeModeStatus.commandSourceWord = 0;
    }
    return drained ? 1 : 0;
}

int32_t CDriveSession::SetBaudRate(const std::string& text)
{
    const int32_t code = manager_->SetBaudRate(text);
    // RS_232 stands if the selector does not fill in a type.
    int32_t type = RS_232;
    GetLinkInterfaceType(link_.get(), &type);
    std::lock_guard guard(store_->StoreLock());
    // USB shares the RS-232 text. On the remaining links the text is not kept in the store; on the
    // serial ones it is kept whatever code the manager gave.
    if (type == RS_232 || type == USB)
        store_->rs232Data.SetRs232BaudRateText(text);
    else if (type == RS_485)
        store_->rs232Data.SetRs485BaudRateText(text);
    return code;
}

int32_t CDriveSession::SetComPort(const std::string& port)
{
    return manager_->SetComPort(port);
}

void CDriveSession::SetDriveDatabasePath(const std::string& folder)
{
    std::lock_guard guard(store_->StoreLock());
    // The file name begins with its own backslash, so the folder is expected without one at its
    // end.
    store_->driveDatabasePath = folder + kDriveDatabaseFile;
}

void CDriveSession::SetDefaultProjectPath(const std::string& folder)
{
    std::lock_guard guard(store_->StoreLock());
    store_->defaultProjectPath = folder;
}

std::string CDriveSession::GetOrvaneSettings()
{
    return store_->GetOrvaneSettings();
}

void CDriveSession::SetOrvaneSettings(const std::string& text)
{
    store_->SetOrvaneSettings(text);
}

// Opens the port without probing; as in Connect, this comes before AttemptToConnect.
int32_t CDriveSession::InitComPort()
{
    return OpenLinkPort(link_.get());
}

// Gives no result: the caller learns the outcome from IsConnected.
void CDriveSession::AttemptToConnect()
{
    ClearReadMarks();
    manager_->AttemptToConnect();
}

int32_t CDriveSession::SetDriveCommunicationInterface(int32_t type)
{
    return manager_->SetDriveCommunicationInterface(type);
}

int32_t CDriveSession::GetDriveCommunicationInterface(int32_t* type)
{
    return GetLinkInterfaceType(link_.get(), type);
}
