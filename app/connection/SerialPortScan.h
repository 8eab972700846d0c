#pragma once

// The search for a drive on the serial ports, on a worker thread of its own:
// for each port of the scan list, each of the five rates and each address
// from 63 down to 1 it asks the server to connect, until a drive answers,
// the ports run out or the scan is cancelled.
//
// The worker calls the server only through the reference it is given and
// touches nothing else but this object's event queue: what the user sees
// (status, progress, the find, the end) is queued as events, and `wake` is
// called on the worker thread whenever the queue goes from empty to not
// empty (the dialog posts itself a message there and takes the events on its
// own thread). A failed server call ends the scan with a Failed event; no
// exception leaves the worker. Cancel sets a flag that the worker reads
// before each port, rate and address; Wait returns once the worker has
// ended, so nothing the worker uses goes before it. The destructor cancels
// and waits.

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "interfaces/IPellix.h"
#include "platform/com/ComPtr.h"

class CSerialPortScan {
public:
    static constexpr int kProgressRange = 1000;
    static constexpr int kHighestAddress = 63;
    // The rates tried on each port, in this order.
    static const std::vector<std::string>& BaudRates();

    struct Event {
        enum class Kind {
            Status,    // text: the new status
            Progress,  // position: the bar's new position
            Found,     // address, baud, port: the drive's settings
            NotFound,  // every port and rate tried, none answered
            Failed,    // text: the failed server call's message
            Ended,     // the last event of every scan
        };
        Kind kind = Kind::Status;
        int position = 0;
        std::string text;
        std::string address;
        std::string baud;
        std::string port;
    };

    using Wake = std::function<void()>;
    explicit CSerialPortScan(Wake wake);
    ~CSerialPortScan();
    CSerialPortScan(const CSerialPortScan&) = delete;
    CSerialPortScan& operator=(const CSerialPortScan&) = delete;

    // The ports from `start` to `end`, both included, in list order; from
    // `start` backwards when `end` comes first. Empty when either is not
    // listed.
    static std::vector<std::string> ScanOrder(const std::vector<std::string>& ports, const std::string& start,
                                              const std::string& end);
    // "Searching for drive on <port>." with the whole port name.
    static std::string SearchingText(const std::string& port);

    // Starts a scan of `ports` through `pellix` after the previous scan has
    // ended; false (and nothing started) without a server.
    bool Start(CComPtr<IPellix> pellix, std::vector<std::string> ports);
    void Cancel() { m_cancel.store(true); }
    bool IsCancelled() const { return m_cancel.load(); }
    // Returns once the worker (if any) has ended.
    void Wait();
    // True from Start until the worker has queued its Ended event.
    bool IsRunning() const { return m_running.load(); }
    // The events queued since the last call, oldest first.
    std::vector<Event> TakeEvents();

private:
    void Run(CComPtr<IPellix> pellix, std::vector<std::string> ports);
    // One port; true when the drive was found there.
    bool ScanPort(IPellix& pellix, const std::string& port);
    void Post(Event event);
    void PostProgress(int position);

    Wake m_wake;
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_running{false};
    std::thread m_worker;
    std::mutex m_lock;  // guards m_events
    std::vector<Event> m_events;
};
