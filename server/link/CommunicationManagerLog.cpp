// The logs of CCommunicationManager: "CommErr.txt", its settings
// "LogData.txt" and the ring of recent messages.

#include <cerrno>
#include <chrono>
#include <sstream>
#include <unistd.h>

#include "platform/files/OwnFile.h"
#include "platform/files/UserFolders.h"

#include "server/link/CommunicationManager.h"
#include "server/link/LogSettings.h"
#include "server/link/LogText.h"

namespace {

// "LogData.txt" is a few short lines; a larger file is not a settings file.
constexpr std::size_t kMaxLogSettingsBytes = 64 * 1024;

}  // namespace

// Seconds on the steady clock, so two log times can be subtracted even if the system time is
// changed in between; the value is not a time of day.
double CCommunicationManager::Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Tells the log and the ring at which byte masking starts for the current message. It relies on
// currentCarriesGuard_, which PrepareNextMessage takes from the request's descriptor.
std::size_t CCommunicationManager::MaskFrom(bool headerless) const
{
    // The largest std::size_t lies past the end of any message, so nothing is masked.
    if (!currentCarriesGuard_)
        return static_cast<std::size_t>(-1);
    // With the header in front, its bytes stay readable and masking starts at the data; without
    // it, the data starts at 0.
    return headerless ? 0 : kHeaderLength;
}

void CCommunicationManager::ReadLogSettings(const std::string& path)
{
    // Settings are taken only from a file of the user's own, in a folder
    // nobody else may change: they choose what is written where.
    if (::access(path.c_str(), F_OK) != 0 && errno == ENOENT)
        return;
    std::string why;
    // The folder is checked before the file is opened; a failure of either gives -1, and the
    // settings in force stay as they are.
    const int fd = qvx::files::IsTrustedFolderOf(path, &why)
                       ? qvx::files::OpenOwnFile(path, qvx::files::OwnFileMode::Read, &why, kMaxLogSettingsBytes)
                       : -1;
    if (fd < 0) {
        LogLine(path + " is not read: " + why + ".");
        return;
    }
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // End of file, a read error and an oversized text all end the loop, and what was gathered
        // so far is still parsed. Sixteen full chunks of 4096 reach exactly 65536 and are kept;
        // one byte more is not appended.
        if (n <= 0 || text.size() + static_cast<std::size_t>(n) > kMaxLogSettingsBytes)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    std::istringstream in(text);
    const LogSettings settings = ParseLogSettings(in);
    for (const std::string& problem : settings.problems)
        LogLine(problem);
    {
        // The communication thread adds to the ring under this same lock.
        std::lock_guard guard(ringLock_);
        messageRing_.capacity = settings.ringCapacity;
    }
    logHex_ = settings.logHex;
    loggedIndexes_ = settings.loggedIndexes;
}

void CCommunicationManager::LogLine(std::string_view text)
{
    log_.Write(CLogText(false).Text(text).EndLine().Str());
}

void CCommunicationManager::LogReportedFault(std::string_view what)
{
    LogLine(std::string("Internal error: ") + std::string(what));
}

// The count is capped at the size of the vector, so a larger one cannot read past its end.
void CCommunicationManager::LogMessage(const std::vector<std::uint8_t>& bytes, double time, std::uint32_t count,
                                       std::size_t maskFrom)
{
    CLogText text(logHex_);
    text.Text("Log Message -> ")
        .Bytes(bytes.data(), std::min<std::size_t>(count, bytes.size()), maskFrom)
        .Text("Time = ")
        .Time(time)
        .EndLine();
    log_.Write(text.Str());
}

void CCommunicationManager::DumpCircularBuffer()
{
    // Working on a copy keeps the ring lock free while the text is built and written. Each entry
    // brings its own mask start, as the current message's would not fit older ones.
    const std::vector<MessageRingEntry> entries = CopyMessageRing();
    if (entries.empty())
        return;
    CLogText text(logHex_);
    text.Text("Circular Buffer ").EndLine();
    for (const MessageRingEntry& entry : entries)
        text.Bytes(entry.bytes, entry.maskFrom).Text("Time = ").Time(entry.time).EndLine();
    log_.Write(text.Str());
}

void CCommunicationManager::ClearMessageRing()
{
    std::lock_guard guard(ringLock_);
    messageRing_.entries.clear();
    // The position goes back together with the entries, since it would otherwise point into an
    // emptied ring; the capacity stays.
    messageRing_.next = 0;
}

std::vector<MessageRingEntry> CCommunicationManager::CopyMessageRing()
{
    std::vector<MessageRingEntry> entries;
    std::lock_guard guard(ringLock_);
    CopyMessageRingInOrder(messageRing_, entries);
    return entries;
}
