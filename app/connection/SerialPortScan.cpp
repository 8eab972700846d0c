/*
 * Searches serial ports for a drive on a worker thread and reports through a queue of events.
 * Start hands the server reference and the port list to Run, which calls ScanPort for one port
 * after another until one finds a drive, the scan is cancelled or the list ends. The worker adds
 * to the queue with Post and the owner empties it with TakeEvents, both under m_lock; the cancel
 * and running flags are atomics outside that lock. Every scan closes with an Ended event, after a
 * NotFound or Failed event where one applies.
 */
#include "app/connection/SerialPortScan.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <utility>

#include "platform/com/ComBSTR.h"
#include "platform/com/ComError.h"

namespace {

// In thousandths of a bar unit, so that the sums are exact: one rate's 63
// attempts fill a fifth of the bar (3.175 units each).
constexpr long kAttemptProgress = 3175;
// A refused rate moves the bar by 200000 / 1000 = 200 of its 1000 units, the same step as 63
// failed attempts (200025 / 1000, cut to 200).
constexpr long kRefusedRateProgress = 200000;
constexpr long kMilli = 1000;
constexpr int kAttemptsPerUpdate = 10;

// Turns a failed HRESULT into an exception, which Run reports as a Failed event; one failed server
// call therefore ends the whole scan, not just the current port.
void Check(HRESULT hr)
{
    qvx::com::ThrowIfFailed(hr, IID_IPellix);
}

}  // namespace

const std::vector<std::string>& CSerialPortScan::BaudRates()
{
    static const std::vector<std::string> rates = {"9600", "19200", "38400", "57600", "115200"};
    return rates;
}

CSerialPortScan::CSerialPortScan(Wake wake) : m_wake(std::move(wake)) {}

CSerialPortScan::~CSerialPortScan()
{
    // Cancel comes first, or Wait would last for the rest of the scan. The join is needed because
    // destroying a joinable std::thread terminates the program.
    Cancel();
    Wait();
}

std::vector<std::string> CSerialPortScan::ScanOrder(const std::vector<std::string>& ports, const std::string& start,
                                                    const std::string& end)
{
    const auto first = std::find(ports.begin(), ports.end(), start);
    const auto last = std::find(ports.begin(), ports.end(), end);
    if (first == ports.end() || last == ports.end())
        return {};
    // The ports are compared by position in the list, not by name. A start equal to the end gives
    // that one port.
    if (first <= last)
        return {first, last + 1};
    std::vector<std::string> order;
    // The test sits after the push so that `port` is never moved below `last`, which may be the
    // first element. With COM1, COM2, COM3, start COM3 and end COM1, the result is COM3, COM2,
    // COM1.
    for (auto port = first;; --port) {
        order.push_back(*port);
        if (port == last)
            break;
    }
    return order;
}

std::string CSerialPortScan::SearchingText(const std::string& port)
{
    return "Searching for drive on " + port + ".";
}

bool CSerialPortScan::Start(CComPtr<IPellix> pellix, std::vector<std::string> ports)
{
    // Joins the previous worker, since assigning to a joinable std::thread terminates the program.
    // It does not cancel: a scan still under way blocks the caller until it ends.
    Wait();
    if (!pellix)
        return false;
    // Cleared only after the wait, so that a cancelled earlier worker cannot miss its flag.
    m_cancel.store(false);
    // Set before the thread exists; set afterwards, it could overwrite the false of a worker that
    // had already finished.
    m_running.store(true);
    m_worker = std::thread(&CSerialPortScan::Run, this, std::move(pellix), std::move(ports));
    return true;
}

void CSerialPortScan::Wait()
{
    if (m_worker.joinable())
        m_worker.join();
}

std::vector<CSerialPortScan::Event> CSerialPortScan::TakeEvents()
{
    std::lock_guard guard(m_lock);
    // Leaves the queue empty in the same locked step, so the next Post sees an empty queue and
    // wakes the owner again.
    return std::exchange(m_events, {});
}

void CSerialPortScan::Post(Event event)
{
    bool wasEmpty = false;
    {
        std::lock_guard guard(m_lock);
        // Read before the push. Three events posted before the owner takes them cause one wake,
        // and one TakeEvents returns all three.
        wasEmpty = m_events.empty();
        m_events.push_back(std::move(event));
    }
    // Called with the lock released, so a wake that takes the events at once does not deadlock.
    if (wasEmpty && m_wake)
        m_wake();
}

void CSerialPortScan::PostProgress(int position)
{
    Event event;
    event.kind = Event::Kind::Progress;
    event.position = position;
    Post(std::move(event));
}

void CSerialPortScan::Run(CComPtr<IPellix> pellix, std::vector<std::string> ports)
{
    Event last;
    try {
        PELLIX_INTERFACE_ERRORS error = INTERFACE_OK;
        Check(pellix->SetDriveCommunicationInterface(RS_232, &error));
        bool found = false;
        for (const std::string& port : ports) {
            if (found || IsCancelled())
                break;
            found = ScanPort(*pellix, port);
        }
        // Ended stands here for "nothing more to tell": a find has already posted its own events,
        // and a cancelled scan must not claim that no drive was found.
        last.kind = found || IsCancelled() ? Event::Kind::Ended : Event::Kind::NotFound;
    } catch (const qvx::com::_com_error& failure) {
        last.kind = Event::Kind::Failed;
        last.text = failure.Description();
    } catch (const std::exception& failure) {
        last.kind = Event::Kind::Failed;
        last.text = failure.what();
    } catch (...) {
        // The last resort, because an exception that leaves a thread's function terminates the
        // program.
        last.kind = Event::Kind::Failed;
        last.text = "The drive search failed.";
    }
    if (last.kind != Event::Kind::Ended)
        Post(std::move(last));
    // Running ends before the last event is seen, so that whoever takes it
    // finds the scan over (the thread itself may still be leaving: Wait).
    m_running.store(false);
    Event ended;
    ended.kind = Event::Kind::Ended;
    Post(std::move(ended));
}

bool CSerialPortScan::ScanPort(IPellix& pellix, const std::string& port)
{
    Event status;
    status.kind = Event::Kind::Status;
    status.text = SearchingText(port);
    Post(std::move(status));

    PELLIX_INTERFACE_ERRORS result = INTERFACE_OK;
    Check(pellix.SetComPort(CComBSTR(std::string_view(port)), &result));
    if (result == UNABLE_TO_OPEN_COMM_PORT) {
        // A port that cannot be opened counts as done: the bar goes to its end and Run moves on to
        // the next port.
        PostProgress(kProgressRange);
        return false;
    }
    // Both counters start anew for each port. Five rates of 63 attempts add up to 1000125, which
    // is cut to 1000, so the bar stays within its range.
    long progress = 0;
    int attempts = 0;
    for (const std::string& baud : BaudRates()) {
        if (IsCancelled())
            return false;
        Check(pellix.SetBaudRate(CComBSTR(std::string_view(baud)), &result));
        if (result == CONFIGURING_SERIAL_PORT_FAILED) {
            progress += kRefusedRateProgress;
            PostProgress(static_cast<int>(progress / kMilli));
            continue;
        }
        for (int address = kHighestAddress; address >= 1; --address) {
            if (IsCancelled())
                return false;
            Check(pellix.SetDriveAddress(address));
            Check(pellix.AttemptToConnect());
            LONG connected = 0;
            // A missing drive shows as a status of 0, not as a failed call, and the loop goes on
            // to the next address.
            Check(pellix.GetConnectionStatus(&connected));
            if (connected != 0) {
                // The link is the connect dialog's to make: the find only
                // names the settings.
                LONG disconnected = 0;
                Check(pellix.Disconnect(&disconnected));
                PostProgress(kProgressRange);
                Event found;
                found.kind = Event::Kind::Found;
                char text[16];
                std::snprintf(text, sizeof text, "%i", address);
                found.address = text;
                found.baud = baud;
                found.port = port;
                Post(std::move(found));
                Event status;
                status.kind = Event::Kind::Status;
                status.text = "Found drive";
                Post(std::move(status));
                return true;
            }
            progress += kAttemptProgress;
            // The count runs on across rates: 63 attempts give six reports and leave three towards
            // the next one. The first report is 10 * 3175 / 1000 = 31.
            if (++attempts == kAttemptsPerUpdate) {
                attempts = 0;
                PostProgress(static_cast<int>(progress / kMilli));
            }
        }
    }
    return false;
}
