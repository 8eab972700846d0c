#include "app/scope/TraceLogger.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <locale>
#include <sstream>
#include <unistd.h>

#include "platform/files/HeldPath.h"
#include "platform/files/OwnFile.h"

TraceLogger::~TraceLogger()
{
    Stop();
    if (m_fd >= 0)
        ::close(m_fd);
}

void TraceLogger::SetColumnCount(unsigned n)
{
    if (m_row)
        return;
    m_columns = std::min(n, kMaxColumns);
    m_row = std::make_unique<double[]>(std::max(m_columns, 1u));
}

bool TraceLogger::Open(const std::string& path, std::string* why)
{
    if (m_fd >= 0)
        return true;
    // The path is walked once (a link of the user's is followed, one another
    // user could have planted is not) and only a regular file of the user's
    // is made or emptied in the folder the walk ends on.
    qvx::files::HeldPath held;
    if (!held.Walk(path, qvx::files::LastLink::Follow, why))
        return false;
    const int fd = held.OpenFile(qvx::files::OwnFileMode::Create, why);
    if (fd < 0)
        return false;
    if (::ftruncate(fd, 0) != 0) {
        if (why)
            *why = std::strerror(errno);
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void TraceLogger::Start()
{
    if (m_writer)
        return;
    m_stop = false;
    m_writer = std::make_unique<boost::thread>([this] { Run(); });
}

void TraceLogger::AddValue(double value, unsigned column)
{
    if (!m_row || m_fd < 0 || column >= m_columns)
        return;
    m_row[column] = value;
    if (column + 1 != m_columns)
        return;
    auto row = std::make_unique<double[]>(m_columns);
    std::copy(m_row.get(), m_row.get() + m_columns, row.get());
    bool wasEmpty = false;
    {
        boost::lock_guard<boost::mutex> queue(m_queueLock);
        if (m_rows.size() >= kMaxQueuedRows) {
            ++m_droppedRows;
            return;
        }
        wasEmpty = m_rows.empty();
        m_rows.push_back(std::move(row));
    }
    // The writer tests the queue under the wait lock, so a wake-up given
    // after the push is never lost; it is given outside the queue lock, as
    // the writer takes the two in the other order.
    if (wasEmpty)
        Notify();
}

void TraceLogger::Stop()
{
    if (!m_writer)
        return;
    m_stop = true;
    Notify();
    m_writer->join();
    m_writer.reset();
}

std::size_t TraceLogger::QueuedRows() const
{
    boost::lock_guard<boost::mutex> queue(m_queueLock);
    return m_rows.size();
}

void TraceLogger::Run()
{
    while (!m_stop && !m_writeFailed) {
        {
            boost::unique_lock<boost::mutex> wait(m_waitLock);
            while (!m_stop) {
                {
                    boost::lock_guard<boost::mutex> queue(m_queueLock);
                    if (!m_rows.empty())
                        break;
                }
                m_wakeUp.wait(wait);
            }
        }
        Drain();
    }
    // Rows queued before the stop still go out.
    Drain();
}

void TraceLogger::Drain()
{
    // One stream for every row: its locale is set once, not per row.
    std::ostringstream out;
    out.imbue(std::locale::classic());
    for (;;) {
        std::unique_ptr<double[]> row;
        {
            boost::lock_guard<boost::mutex> queue(m_queueLock);
            if (m_rows.empty())
                return;
            row = std::move(m_rows.front());
            m_rows.pop_front();
        }
        if (m_writeFailed || m_fd < 0)
            continue;
        out.str({});
        for (unsigned i = 0; i < m_columns; ++i) {
            if (i)
                out << ", ";
            out << row[i];
        }
        // The line ends are written as they stand.
        out << "\r\n";
        if (qvx::files::WriteAll(m_fd, out.str()) != 0)
            m_writeFailed = true;
    }
}

void TraceLogger::Notify()
{
    boost::lock_guard<boost::mutex> wait(m_waitLock);
    m_wakeUp.notify_all();
}
