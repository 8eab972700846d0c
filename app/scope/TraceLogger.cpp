#include "app/scope/TraceLogger.h"

#include <algorithm>
#include <locale>

TraceLogger::~TraceLogger()
{
    Stop();
    if (m_file)
        m_file->close();
}

void TraceLogger::SetColumnCount(unsigned n)
{
    if (m_row)
        return;
    m_columns = std::min(n, kMaxColumns);
    m_row = std::make_unique<double[]>(std::max(m_columns, 1u));
}

bool TraceLogger::Open(const std::string& path)
{
    if (m_file)
        return true;
    auto file = std::make_unique<std::ofstream>();
    file->imbue(std::locale::classic());
    // Binary: the line ends are written as they stand, on every platform.
    file->open(path, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!file->is_open())
        return false;
    m_file = std::move(file);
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
    if (!m_row || !m_file || column >= m_columns)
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
    for (;;) {
        std::unique_ptr<double[]> row;
        {
            boost::lock_guard<boost::mutex> queue(m_queueLock);
            if (m_rows.empty())
                return;
            row = std::move(m_rows.front());
            m_rows.pop_front();
        }
        if (m_writeFailed || !m_file)
            continue;
        std::ofstream& out = *m_file;
        for (unsigned i = 0; i < m_columns; ++i) {
            if (i)
                out << ", ";
            out << row[i];
        }
        out << "\r\n";
        out.flush();
        if (!out.good())
            m_writeFailed = true;
    }
}

void TraceLogger::Notify()
{
    boost::lock_guard<boost::mutex> wait(m_waitLock);
    m_wakeUp.notify_all();
}
