/*
 * Starts and ends the recording of samples to a file the user picks. Whether m_logger is null is
 * the whole open or closed state, and m_loggerLock guards it because the capture thread adds
 * values through the same pointer. A logger is opened and started before it is published there,
 * and taken out again before it is destroyed, so that thread meets either a running logger or
 * none.
 */
#include "app/scope/ScopeCapture.h"

// The capture's file: the data capture the user toggles, its trace logger
// and the notices when the file closes.

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/com/ComError.h"

namespace kv_scope {

bool ScopeCapture::CaptureFileOpen()
{
    boost::lock_guard<boost::mutex> guard(m_loggerLock);
    return m_logger != nullptr;
}

void ScopeCapture::CloseCaptureFile()
{
    std::unique_ptr<TraceLogger> logger;
    {
        boost::lock_guard<boost::mutex> guard(m_loggerLock);
        // Only the pointer moves under the lock. Writing out the rows still queued happens after
        // it is released, so it does not hold up FetchTraceRows.
        logger = std::move(m_logger);
    }
    if (!logger)
        return;
    logger.reset();  // writes every queued row, then closes the file
    m_host.SetCaptureButtonText("Data Capture");
}

void ScopeCapture::CloseCaptureFileWithNotice()
{
    if (!CaptureFileOpen())
        return;
    m_host.ShowMessage("Capture file will be closed.");
    CloseCaptureFileAndReport();
}

void ScopeCapture::CloseCaptureFileAndReport()
{
    bool failed = false;
    {
        boost::lock_guard<boost::mutex> guard(m_loggerLock);
        failed = m_logger && m_logger->WriteFailed();
    }
    CloseCaptureFile();
    if (failed)
        m_host.ShowMessage("The capture file could not be written completely.");
}

void ScopeCapture::ToggleDataCapture()
{
    if (CaptureFileOpen()) {
        CloseCaptureFileAndReport();
        return;
    }
    LONG status = 0;
    qvx::com::ThrowIfFailed(Server().GetConnectionStatus(&status), IID_IPellix);
    if (!status)
        return;
    const std::string filter = m_host.CompanyName() + " Plots (*.csv)|*.csv|All Files (*.*)|*.*||";
    const std::optional<std::string> path = m_host.AskCaptureFile(filter, ".csv");
    if (!path)
        return;
    auto logger = std::make_unique<TraceLogger>();
    // The column count is fixed here from the cached channel count; a negative one becomes 0
    // instead of wrapping to a huge unsigned number.
    logger->SetColumnCount(static_cast<unsigned>(std::max(0, m_cachedChannels.load())));
    if (std::string why; !logger->Open(*path, &why)) {
        m_host.ShowMessage("The capture file " + *path + " could not be opened: " + why + ".");
        return;
    }
    logger->Start();
    {
        boost::lock_guard<boost::mutex> guard(m_loggerLock);
        m_logger = std::move(logger);
    }
    m_host.SetCaptureButtonText("End Capture");
}

std::size_t ScopeCapture::LoggerQueuedRows()
{
    boost::lock_guard<boost::mutex> guard(m_loggerLock);
    return m_logger ? m_logger->QueuedRows() : 0;
}

}  // namespace kv_scope
