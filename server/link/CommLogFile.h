#pragma once
// The communication log file "CommErr.txt". One server object writes it at a
// time: the file holds an advisory lock (flock) for as long as it is open,
// and a file whose lock another process (or another open log) holds is left
// alone: the log then falls back to "CommErr1.txt" ... "CommErr10.txt".
// The file is emptied only once its lock is held. When no name can be had
// the log stays closed and swallows every record.
//
// Records are written whole, one write each, under the file's own lock. A
// failed write closes the way for every later record.

#include <mutex>
#include <string>
#include <string_view>

class CCommLogFile {
public:
    static constexpr int kFallbackNames = 10;

    CCommLogFile() = default;
    CCommLogFile(const CCommLogFile&) = delete;
    CCommLogFile& operator=(const CCommLogFile&) = delete;
    ~CCommLogFile();

    // Opens prefix + "CommErr.txt" or the first free fallback; false when
    // none could be had.
    bool Open(const std::string& prefix);
    void Close();
    bool IsOpen() const;
    // The file in use; empty while closed.
    std::string Path() const;

    void Write(std::string_view record);

    // The file name of fallback n (0: "CommErr.txt").
    static std::string FileName(int n);

private:
    mutable std::mutex lock_;
    int fd_ = -1;
    bool failed_ = false;
    std::string path_;
};
