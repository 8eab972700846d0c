#pragma once

// The oscilloscope's capture file: every decoded sample row as one line of
// comma-separated raw values ("1, 2, 3"), written as rows arrive by a writer
// thread of its own so that file output never delays the capture thread.
// Lines end in carriage return and line feed; numbers have six significant
// digits whatever the locale. The file is written in place (other programs
// may read it while it grows).
//
// The capture thread adds values; a row is queued when its last column
// arrives. Stop (and the destructor) writes every queued row before the
// writer ends. A write error stops the writer; the rows written before it
// stay, and WriteFailed tells the owner. A row dropped because the writer
// fell behind leaves the file just as incomplete: WriteFailed tells that too.

#include <atomic>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/thread.hpp>
#include <deque>
#include <memory>
#include <string>

class TraceLogger {
public:
    // Rows queued beyond this are dropped (the writer cannot keep up).
    static constexpr std::size_t kMaxQueuedRows = 1u << 16;
    static constexpr unsigned kMaxColumns = 64;

    TraceLogger() = default;
    TraceLogger(const TraceLogger&) = delete;
    TraceLogger& operator=(const TraceLogger&) = delete;
    virtual ~TraceLogger();

    // Once only; a count above kMaxColumns is cut to it.
    void SetColumnCount(unsigned n);
    // Once only: creates or empties the file (a regular file of the user's,
    // reached by a walk that follows no link another user could have
    // planted). False, with the reason in *why, when it cannot be opened.
    bool Open(const std::string& path, std::string* why = nullptr);
    bool IsOpen() const { return m_fd >= 0; }
    void Start();
    // From the capture thread, under the owner's logger lock.
    void AddValue(double value, unsigned column);
    void Stop();
    // The file misses rows: a write failed, or rows were dropped.
    bool WriteFailed() const { return m_writeFailed.load() || m_droppedRows.load() > 0; }
    std::size_t QueuedRows() const;
    std::size_t DroppedRows() const { return m_droppedRows.load(); }

private:
    void Run();
    void Drain();
    void Notify();

    std::unique_ptr<boost::thread> m_writer;
    boost::condition_variable m_wakeUp;
    boost::mutex m_waitLock;
    mutable boost::mutex m_queueLock;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_writeFailed{false};
    std::atomic<std::size_t> m_droppedRows{0};
    int m_fd = -1;
    unsigned m_columns = 0;
    std::deque<std::unique_ptr<double[]>> m_rows;
    std::unique_ptr<double[]> m_row;
};
