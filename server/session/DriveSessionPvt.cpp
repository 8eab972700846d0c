// The session's PVT methods: client points converted into the point queue
// of the link (the PVT data block's on the serial-type links, the CANopen
// commands block's on CAN), the start, clear and count operations, and the
// points read back. The spooler of the communication manager sends the
// queued points.

#include <chrono>
#include <cmath>
#include <thread>

#include "server/link/TicketStatus.h"
#include "server/params/RealToInteger.h"
#include "server/session/DriveSession.h"
#include "server/session/TicketWaits.h"
#include "server/store/DriveParameterStore.h"

namespace {

constexpr uint32_t kTimeBaseId = 0x190023;
constexpr double kTimeBaseFactor = 500.0;
constexpr uint32_t kNextSequenceId = 0x430002;
constexpr uint32_t kSerialPointsInDriveId = 0x430001;
constexpr uint32_t kCanPointsInDriveId = 0x4D0006;
constexpr uint32_t kPvtStatusWordId = 0x430000;
constexpr uint32_t kQuickStatusId = 0x510000;
constexpr uint32_t kCanPointId = 0x4D0001;
constexpr uint32_t kCanCobIdValue = 0x4D0002;
constexpr uint32_t kCanBufferClearId = 0x4D0008;
constexpr uint32_t kNetworkCommandId = 0x4D000B;
constexpr uint32_t kCobIdRpdoId = 0x490008;
constexpr uint32_t kCobIdStartPdoId = 0x490014;
// Bit 31 of a COB-ID: CANopen treats the PDO as switched off while it is set, so clearing it makes
// the PDO valid.
constexpr uint32_t kPdoNotValid = 0x80000000u;
constexpr uint32_t kPdoMappingId = 0x4A001D;
constexpr uint32_t kInputModeId = 0x400001;
constexpr uint32_t kSerialPointId = 0x410003;
constexpr uint32_t kRawFrameCobId = 0x500;
constexpr uint32_t kNoMerge = CCommunicationManager::kNoMerge;
// CANopen network management commands: 0x80 takes the node to pre-operational, 1 starts it. The
// PDO settings below are changed between the two.
constexpr int32_t kPreOperational = 0x80;
constexpr int32_t kStartNode = 1;
// Positions further apart than a CAN point's 24-bit field can carry.
constexpr double kCanSpacingLimit = 16777215.0;

// 30 pauses of 5 ms: a count of the drive's points.
constexpr std::chrono::milliseconds kCountWait{30 * 5};

// POWER_LINK counts as CAN here although HasPvt refuses it. A method that asks HasPvt first
// reaches its CAN branch with CAN_KVASER alone; InitializePvt, ArmPvtGenerator and PvtQueue do not
// ask, so POWER_LINK takes their CAN path.
bool IsCan(int32_t type)
{
    return type == CAN_KVASER || type == POWER_LINK;
}

bool HasPvt(int32_t type)
{
    return type != POWER_LINK;
}

// A value limited to a signed field of `bits`: NaN gives 0, anything out
// of range the nearest end; values in range stay as they are.
double LimitToField(double value, int bits)
{
    // For 24 bits the ends are 8388607 and -8388608; a velocity of 9000000 comes out as 8388607.
    const auto hi = static_cast<int64_t>((uint64_t{1} << (bits - 1)) - 1);
    const int64_t lo = -hi - 1;
    if (std::isnan(value) || value >= static_cast<double>(hi) || value <= static_cast<double>(lo))
        return static_cast<double>(TruncateToInt64(value, lo, hi));
    return value;
}

}  // namespace

// The factor between the caller's units and the drive's: times are multiplied by it and velocities
// divided by it. A stored 2 gives 1000. The lock covers the store read alone; the product is made
// from a local copy.
double CDriveSession::PvtTimeBase()
{
    double value = 0.0;
    {
        std::lock_guard guard(parameterLock_);
        store_->GetParameterValueDouble(kTimeBaseId, value);
    }
    return value * kTimeBaseFactor;
}

// Scales time and velocity for the link and copies the rest; PvtPointOf is the way back and must
// change with it. With a time base of 1000, a velocity of 2000 becomes 2000 / 1000 * 256 = 512 on
// CAN and 2 * 65536 = 131072 on a serial link. The sequence number is not filled in here.
PvtPointRecord CDriveSession::PvtRecordOf(const PvtDataStruct& point, double timeBase, bool can, bool raw)
{
    PvtPointRecord record;
    record.relativePosition = point.Position_Rel;
    record.absolutePosition = point.Position_Abs;
    record.acceleration = point.Accel;
    record.state = static_cast<uint32_t>(point.PvtState);
    record.applicationId = point.AppilcationIdenitier;
    record.kind = PvtPointQueue::kDataPoint;
    if (can) {
        // CAN time does not depend on the time base: it is Time * 1000, cut to a whole number, so
        // 0.0125 gives 12. Values past the 32-bit range end at its limits.
        record.time = static_cast<int32_t>(TruncateToInt64(point.Time * 1000.0, INT32_MIN, INT32_MAX));
        // Eight fraction bits in a signed 24-bit field. A raw velocity skips the scaling but is
        // still held to the field.
        record.velocity = LimitToField(raw ? point.Velocity : point.Velocity / timeBase * 256.0, 24);
    } else {
        record.time = static_cast<int32_t>(TruncateToInt64(point.Time * timeBase, INT32_MIN, INT32_MAX));
        record.velocity = LimitToField(point.Velocity / timeBase * 65536.0, 32);
    }
    return record;
}

PvtDataStruct CDriveSession::PvtPointOf(const PvtPointRecord& record, double timeBase, bool can, bool raw)
{
    PvtDataStruct point{};
    point.Position_Rel = record.relativePosition;
    point.Position_Abs = record.absolutePosition;
    point.Accel = record.acceleration;
    point.PvtState = static_cast<PVT_STATE>(record.state);
    point.SequenceNumber = static_cast<int32_t>(record.sequenceNumber);
    point.AppilcationIdenitier = record.applicationId;
    if (can) {
        point.Time = record.time / 1000.0;
        point.Velocity = raw ? record.velocity : record.velocity * timeBase / 256.0;
    } else {
        // A time base of 0 gives time 0 here, where the division would give infinity or NaN.
        point.Time = timeBase != 0.0 ? record.time / timeBase : 0.0;
        point.Velocity = record.velocity * timeBase / 65536.0;
    }
    return point;
}

// Gives a reference into the store, chosen anew from the link type at each call. Sending,
// starting, clearing and counting all go through here, so they work on the same queue as long as
// the link type stays the same.
PvtPointQueue& CDriveSession::PvtQueue()
{
    return IsCan(manager_->GetInterfaceType()) ? store_->canOpenCommands.canPointQueue : store_->pvtData.pointQueue;
}

// Reads one value from the drive and waits for it, up to `budget`. On false *value is untouched,
// so a caller's starting value serves as the fallback; StartPvtMotion relies on that with its
// count of 0.
bool CDriveSession::ReadPvtValue(uint32_t code, std::chrono::milliseconds budget, int32_t* value)
{
    uint32_t ticket = 0;
    int32_t status = 0;
    if (!QueueVerifiedRead(code, &ticket))
        return false;
    // The deadline is taken after the request is queued. On a timeout the ticket is given up, as
    // nobody will ask for its status again.
    if (!manager_->WaitTicketStatusUntil(ticket, std::chrono::steady_clock::now() + budget, &status)) {
        manager_->ForgetTickets({ticket});
        return false;
    }
    // The store is read after a success alone, since after a failure it may still hold an older
    // value. `code` can carry flags such as kNoMerge, which the mask removes before the store is
    // asked.
    if (status != ticket_status::kSuccess)
        return false;
    *value = GetStoreInt(code & CCommunicationManager::kIdMask);
    return true;
}

// Prepares the link for PVT. Serial-type links just get the quick status mode; on CAN the node
// goes to pre-operational, its point PDO is made valid, the node is started again and the form of
// the points is chosen.
void CDriveSession::InitializePvt()
{
    CCommunicationManager& m = *manager_;
    m.SetQuickStatusMode(IsAvailable(kQuickStatusId));
    if (!IsCan(m.GetInterfaceType()))
        return;
    SetStoreInt(kNetworkCommandId, kPreOperational);
    QueueWrite(kNetworkCommandId);
    // The point PDO's COB-ID is made valid from the drive's own value: one
    // that has not come (or came with a failure) is not written back, or
    // the drive would be given whatever the store held before.
    const auto pause = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    int32_t pointPdo = 0;
    const bool read = ReadPvtValue(kCobIdRpdoId, ticket_waits::kMediumWait, &pointPdo);
    // The deadline was taken before the read, so the read counts towards the 100 ms: one that took
    // 30 ms leaves a pause of 70 ms, one that took longer than 100 ms leaves none.
    std::this_thread::sleep_until(pause);
    if (read) {
        // Clears bit 31 and keeps the rest: 0x80000301 becomes 0x301.
        SetStoreInt(kCobIdRpdoId, static_cast<int32_t>(static_cast<uint32_t>(pointPdo) & ~kPdoNotValid));
        QueueWrite(kCobIdRpdoId);
    }
    // Queued even when the COB-ID could not be read, or the node would be left in pre-operational.
    SetStoreInt(kNetworkCommandId, kStartNode);
    QueueWrite(kNetworkCommandId);
    m.QueueRead(kCobIdRpdoId);
    // A drive without kCanPointId takes the alternate form. The session's flag selects raw
    // velocities in the conversions and the manager is told the same value; the two must agree, or
    // points would be scaled for one form and sent in the other.
    const bool alternate = !IsAvailable(kCanPointId);
    canPvtAlternate_ = alternate;
    m.SetAlternatePointId(alternate);
}

// Converts the points and queues them in order; the spooler sends them later, so SPOOLER_OK says
// they are queued, not that the drive has them. No points, a null array or a link without PVT also
// give SPOOLER_OK. After a spacing error the points ahead of the refused one stay in the queue.
int32_t CDriveSession::SendPvtPointsToDrive(const PvtDataStruct* points, int32_t count)
{
    const int32_t type = manager_->GetInterfaceType();
    if (!HasPvt(type) || points == nullptr || count <= 0)
        return SPOOLER_OK;
    const bool can = IsCan(type);
    PvtPointQueue& queue = PvtQueue();
    // With the spooler idle or its queue empty, numbering continues from the number the drive
    // expects next. While points are still waiting the counter is ahead of the drive, and taking
    // the drive's number would hand out numbers twice. A failed read leaves the counter alone.
    if (!manager_->IsPollingEnabled() || queue.Size() == 0) {
        int32_t next = 0;
        if (ReadPvtValue(kNextSequenceId, ticket_waits::kMediumWait, &next))
            queue.SetSequenceCounter(static_cast<uint32_t>(next));
    }
    const double timeBase = PvtTimeBase();
    const bool raw = can && canPvtAlternate_;
    for (int32_t i = 0; i < count; ++i) {
        const PvtPointRecord record = PvtRecordOf(points[i], timeBase, can, raw);
        if (can) {
            // The first point of a call is compared with itself, so its spacing is 0 and the check
            // covers neighbours within one call. The restart test below then depends on its
            // velocity and time alone.
            if (i == 0)
                lastPointQueued_ = record;
            // A point further away than the 24-bit field reaches is not
            // queued: the drive would follow its wrapped value.
            if (std::fabs(record.absolutePosition - lastPointQueued_.absolutePosition) > kCanSpacingLimit)
                return PVT_POINTS_SPACING_ERROR;
            // A point with time 0 at the place where the previous one stood still begins a new
            // sequence. The time is tested after conversion, so on CAN a Time of 0.0004 counts as
            // 0 too. The counter is reset after this point is queued and so applies to the points
            // behind it.
            const bool restart = record.absolutePosition == lastPointQueued_.absolutePosition &&
                                 lastPointQueued_.velocity == 0.0 && record.time == 0;
            queue.QueuePvtPoint(record);
            if (restart)
                queue.SetSequenceCounter(0);
            lastPointQueued_ = record;
        } else {
            queue.QueuePvtPoint(record);
        }
    }
    // Comes after the loop so that a spooler that was off starts with the whole batch in its
    // queue.
    manager_->EnablePolling(true);
    return SPOOLER_OK;
}

// Starts the motion. On CAN the start is a frame whose COB-ID is written to the drive; on
// serial-type links it is a start marker in the point queue, sent by the spooler in its turn, and
// `cobId` is not used.
void CDriveSession::StartPvtMotion(uint32_t cobId)
{
    const int32_t type = manager_->GetInterfaceType();
    if (!HasPvt(type))
        return;
    CCommunicationManager& m = *manager_;
    PvtPointQueue& queue = PvtQueue();
    if (IsCan(type)) {
        // The spooler runs for 100 ms before the start frame is prepared, so that queued points
        // can reach the drive ahead of it.
        queue.SetStarted(true);
        m.EnablePolling(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // Without the start PDO's COB-ID the start frame goes to the fixed
        // identifier; with it, the PDO is made valid first (in
        // pre-operational) and the frame goes to the caller's COB-ID.
        SetStoreInt(kCanCobIdValue, static_cast<int32_t>(kRawFrameCobId));
        if (IsAvailable(kCobIdStartPdoId)) {
            int32_t startPdo = 0;
            // A PDO that is already valid, or whose COB-ID could not be read, is left alone and
            // the node is not taken out of operation for it.
            if (ReadPvtValue(kCobIdStartPdoId, ticket_waits::kMediumWait, &startPdo) &&
                (static_cast<uint32_t>(startPdo) & kPdoNotValid) != 0) {
                SetStoreInt(kCobIdStartPdoId, static_cast<int32_t>(static_cast<uint32_t>(startPdo) & ~kPdoNotValid));
                // WriteNetworkCommand waits for its write, so the COB-ID is queued once the change
                // of state has finished or its wait has run out.
                WriteNetworkCommand(kPreOperational);
                QueueWrite(kCobIdStartPdoId);
                WriteNetworkCommand(kStartNode);
            }
            SetStoreInt(kCanCobIdValue, static_cast<int32_t>(cobId));
        }
        QueueWrite(kCanCobIdValue);
        m.QueueRead(kQuickStatusId | kNoMerge);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return;
    }
    // With the spooler off, the place of the start marker depends on where the points are: in the
    // drive, still in the queue, or nowhere. A failed read leaves inDrive at 0, and the queue's
    // size then decides.
    if (!m.IsPollingEnabled()) {
        int32_t inDrive = 0;
        ReadPvtValue(kSerialPointsInDriveId, ticket_waits::kMediumWait, &inDrive);
        // The drive already has points to run, so the marker is queued at once and goes out when
        // the spooler is enabled.
        if (inDrive > 0) {
            queue.QueuePvtPointRaw(PvtPointQueue::kStartPoint, 0);
            m.EnablePolling(true);
        } else if (queue.Size() > 0) {
            // The points are still here: the spooler gets 200 ms to fill the drive before the
            // marker is queued behind them. Without that lead the start could follow the first
            // points too closely.
            queue.SetStarted(true);
            m.EnablePolling(true);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            queue.QueuePvtPointRaw(PvtPointQueue::kStartPoint, 0);
        } else {
            queue.QueuePvtPointRaw(PvtPointQueue::kStartPoint, 0);
            m.EnablePolling(true);
        }
    } else {
        // The spooler is already running; it gets 100 ms more before the marker joins the queue.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        queue.QueuePvtPointRaw(PvtPointQueue::kStartPoint, 0);
    }
}

// Clears the queue on this side, the drive's buffer, or both. Clearing the queue switches the
// spooler off; on CAN it stays off, while clearing a serial drive switches it on again, because
// that clear is itself a queue entry.
void CDriveSession::ClearPvtBuffer(bool inDrive, bool inSpooler)
{
    const int32_t type = manager_->GetInterfaceType();
    if (!HasPvt(type))
        return;
    CCommunicationManager& m = *manager_;
    PvtPointQueue& queue = PvtQueue();
    if (IsCan(type)) {
        if (inSpooler) {
            // The spooler stops first, so it is not taking points from the queue while that is
            // emptied.
            m.EnablePolling(false);
            queue.ClearPvtQueue();
        }
        if (inDrive) {
            // On CAN the drive is cleared by an ordinary write, which does not need the spooler.
            SetStoreInt(kCanBufferClearId, 0);
            QueueWrite(kCanBufferClearId);
            queue.ClearSentPoints();
        }
        return;
    }
    if (inSpooler) {
        m.EnablePolling(false);
        queue.ClearPvtQueue();
        // Gives a point already on its way time to finish before the clear marker below is queued.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (inDrive) {
        // The clear word is set before its marker: a running spooler could take the marker as soon
        // as it is queued. Polling is enabled last because the spooler has to send it.
        queue.SetClearWord(PvtPointQueue::kClearAll);
        queue.QueuePvtPointRaw(PvtPointQueue::kClearPoint, 0);
        queue.ClearSentPoints();
        m.EnablePolling(true);
    }
}

void CDriveSession::EnablePvtSpooler(bool enable)
{
    manager_->EnablePolling(enable);
}

// Puts the input mode into its armed form and queues the arm marker. PVT_ARMED means the request
// was made; on CAN the outcome of the arm write is reported later by GetStatusOfPvtPointsSent.
int32_t CDriveSession::ArmPvtGenerator()
{
    int64_t maximum = 0;
    {
        std::lock_guard guard(parameterLock_);
        maximum = store_->pvtParameters.GetRequestInfo(kInputModeId, false).binding.maximum.AsInt64();
    }
    // Firmware whose input mode stops below 2 cannot arm the generator.
    if (maximum < 2)
        return FIRMWARE_DOES_NOT_SUPPORT_PVT_ARM;
    const int32_t mode = GetStoreInt(kInputModeId);
    // Mode 0 becomes 2 and 1 becomes 3. Other values stay, so arming twice does not raise the mode
    // again.
    if (mode == 0 || mode == 1)
        SetStoreInt(kInputModeId, mode + 2);
    QueueWrite(kInputModeId);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The marker goes into the serial queue on every link, not the one PvtQueue would choose; on
    // CAN the verified write of kSerialPointId below follows it.
    store_->pvtData.pointQueue.QueuePvtPointRaw(PvtPointQueue::kArmPoint, 0);
    if (IsCan(manager_->GetInterfaceType())) {
        uint32_t ticket = 0;
        QueueVerifiedWrite(kSerialPointId, &ticket);
        armTicket_ = ticket;
        int32_t rpdo = 0;
        // The mapping is changed once: a drive that already has 0xFF, or whose mapping could not
        // be read, is not taken through pre-operational.
        if (ReadPvtValue(kPdoMappingId, ticket_waits::kMediumWait, &rpdo) && rpdo != 0xFF) {
            WriteNetworkCommand(kPreOperational);
            SetStoreInt(kPdoMappingId, 0xFF);
            QueueWrite(kPdoMappingId);
            WriteNetworkCommand(kStartNode);
        }
    }
    return PVT_ARMED;
}

// Unlike a plain QueueWrite, this waits until the write has finished, so that what the caller
// queues next meets the new state. The status is not looked at, and after a timeout the caller
// goes on.
void CDriveSession::WriteNetworkCommand(int32_t command)
{
    SetStoreInt(kNetworkCommandId, command);
    uint32_t ticket = 0;
    int32_t status = 0;
    if (QueueVerifiedWrite(kNetworkCommandId, &ticket) &&
        !manager_->WaitTicketStatusUntil(ticket, std::chrono::steady_clock::now() + ticket_waits::kMediumWait, &status))
        manager_->ForgetTickets({ticket});
}

// With the spooler running on CAN the count comes from the store without a request; otherwise the
// drive is asked and has 150 ms to answer. *count is untouched on an error, and also on a link
// without PVT, where PVT_OK is returned.
int32_t CDriveSession::GetNumberOfPvtPointsInDrive(int32_t* count)
{
    const int32_t type = manager_->GetInterfaceType();
    if (!HasPvt(type))
        return PVT_OK;
    const bool can = IsCan(type);
    if (can && manager_->IsPollingEnabled()) {
        *count = GetStoreInt(kCanPointsInDriveId);
        return PVT_OK;
    }
    int32_t value = 0;
    if (!ReadPvtValue(can ? kCanPointsInDriveId : kSerialPointsInDriveId, kCountWait, &value))
        return ERROR_READ_NUMBER_OF_POINTS;
    *count = value;
    return PVT_OK;
}

// Returns 1 when the status is current and 0 when it could not be refreshed. A drive with the
// quick status object gives the word itself, and *status is untouched on 0. For other drives it is
// composed from four stored values, and *status is then set even when the result is 0.
uint32_t CDriveSession::GetPvtQuickStatus(uint16_t* status)
{
    const int32_t type = manager_->GetInterfaceType();
    CCommunicationManager& m = *manager_;
    if (IsAvailable(kQuickStatusId)) {
        if (m.IsPollingEnabled()) {
            *status = static_cast<uint16_t>(GetStoreInt(kQuickStatusId));
            return 1;
        }
        int32_t value = 0;
        if (!ReadPvtValue(kQuickStatusId | kNoMerge, ticket_waits::kShortWait, &value))
            return 0;
        *status = static_cast<uint16_t>(value);
        return 1;
    }
    if (!HasPvt(type))
        return 0;
    const uint32_t countId = IsCan(type) ? kCanPointsInDriveId : kSerialPointsInDriveId;
    uint32_t result = 1;
    if (!m.IsPollingEnabled()) {
        // These three reads carry no ticket. The count is queued last and is the one waited for,
        // so its answer stands for the group; moving it forward would let the word be composed
        // from older values.
        m.QueueRead(0xD0000);
        m.QueueRead(0xD0004);
        m.QueueRead(kPvtStatusWordId);
        int32_t ignored = 0;
        result = ReadPvtValue(countId, ticket_waits::kShortWait, &ignored) ? 1 : 0;
    }
    const auto a = static_cast<uint32_t>(GetStoreInt(0xD0000));
    const auto b = static_cast<uint32_t>(GetStoreInt(0xD0004));
    const auto c = static_cast<uint32_t>(GetStoreInt(kPvtStatusWordId));
    const auto n = static_cast<uint32_t>(GetStoreInt(countId));
    *status = ComposePvtQuickStatus(a, b, c, n);
    return result;
}

// Packs the low bits of four words into 16. With a = 1, b = 0x4002, c = 0 and n = 5 the parts are
// 0x1000, 0x200, 0x20 and 5, together 0x1225. Of the count just five bits fit, so 33 points show
// as 1.
uint16_t CDriveSession::ComposePvtQuickStatus(uint32_t a, uint32_t b, uint32_t c, uint32_t n)
{
    const uint32_t word =
        (((a & 7) * 16 + (c & 0x40) + (b & 3)) * 256) + ((b >> 9) & 0x20) + ((b >> 8) & 0x10) + (n & 0x1F);
    return static_cast<uint16_t>(word);
}

int32_t CDriveSession::GetStatusOfPvtPointsSent()
{
    if (!HasPvt(manager_->GetInterfaceType()))
        return PVT_OK;
    // Takes the point failure first, then each status the manager still holds for the arm write,
    // so one failure among them is enough. An arm ticket of 0 means no arm write was queued.
    bool failed = manager_->TakePointWriteFailure();
    const uint32_t arm = armTicket_;
    int32_t status = 0;
    while (arm != 0 && manager_->TakeTicketStatus(arm, &status))
        failed = failed || status != ticket_status::kSuccess;
    return failed ? ERROR_SENDING_POINTS : PVT_OK;
}

PvtDataStruct CDriveSession::GetLastPvtPointSentToDrive()
{
    const int32_t type = manager_->GetInterfaceType();
    // A link without PVT gives a zeroed point marked as an end point.
    if (!HasPvt(type)) {
        PvtDataStruct point{};
        point.PvtState = static_cast<PVT_STATE>(PvtPointQueue::kEndPoint);
        return point;
    }
    const bool can = IsCan(type);
    return PvtPointOf(PvtQueue().CurrentPoint(), PvtTimeBase(), can, can && canPvtAlternate_);
}

PvtDataStruct CDriveSession::GetLastPvtPointConsumedByTheDrive()
{
    // POWER_LINK reads the serial queue here, because `can` also asks HasPvt; PvtQueue would give
    // it the CAN queue.
    const int32_t type = manager_->GetInterfaceType();
    const bool can = IsCan(type) && HasPvt(type);
    const PvtPointQueue& queue = can ? store_->canOpenCommands.canPointQueue : store_->pvtData.pointQueue;
    return PvtPointOf(queue.HistoryB(), PvtTimeBase(), can, can && canPvtAlternate_);
}

uint32_t CDriveSession::GetNumberOfPointsInPvtSpooler()
{
    return static_cast<uint32_t>(PvtQueue().Size());
}
