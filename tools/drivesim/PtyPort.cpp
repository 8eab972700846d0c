/*
 * Creates a pseudo-terminal pair and moves bytes through its master end, paced like a serial line
 * if asked. The constructor opens both ends and a wake pipe; Read polls the master and that pipe
 * together, so Interrupt can end its wait from another thread. Write works on a non-blocking
 * master and waits for room itself. A descriptor of -1 marks a closed end, which makes Read and
 * Write fail after HangUp.
 */
#include "tools/drivesim/PtyPort.h"

#include "platform/timing/HoldUntil.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace drivesim {

namespace {
namespace pty_port {

void CloseFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

}  // namespace pty_port
}  // namespace

PtyPort::PtyPort()
{
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0)
        throw std::runtime_error(std::string("cannot open a pty: ") + std::strerror(errno));
    char name[128] = {};
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0 || ::ptsname_r(master_, name, sizeof name) != 0) {
        // Saved before the clean-up, since close can overwrite errno. The destructor does not run
        // for a constructor that throws, so the descriptors are closed here.
        const int error = errno;
        pty_port::CloseFd(master_);
        throw std::runtime_error(std::string("cannot set up the pty: ") + std::strerror(error));
    }
    slavePath_ = name;
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0 || ::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
        const int error = errno;
        pty_port::CloseFd(slave_);
        pty_port::CloseFd(master_);
        throw std::runtime_error("cannot open the pty's slave " + slavePath_ + ": " + std::strerror(error));
    }
    // Raw mode stops the terminal layer from echoing bytes back to the master, translating line
    // ends or holding input until a newline.
    termios t{};
    ::tcgetattr(slave_, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(slave_, TCSANOW, &t);
    const int flags = ::fcntl(master_, F_GETFL);
    ::fcntl(master_, F_SETFL, flags | O_NONBLOCK);
}

PtyPort::~PtyPort()
{
    pty_port::CloseFd(wake_[0]);
    pty_port::CloseFd(wake_[1]);
    pty_port::CloseFd(slave_);
    pty_port::CloseFd(master_);
}

std::ptrdiff_t PtyPort::Read(std::uint8_t* buffer, std::size_t size, std::chrono::milliseconds timeout)
{
    if (master_ < 0)
        return -1;
    pollfd p[2] = {{master_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    const int r = ::poll(p, 2, static_cast<int>(timeout.count()));
    if (r < 0)
        return errno == EINTR ? 0 : -1;
    if (p[1].revents & POLLIN) {
        std::uint8_t drain[16];
        // Empties the pipe, so several pending Interrupts cost one early return; the non-blocking
        // read ends the loop.
        while (::read(wake_[0], drain, sizeof drain) > 0) {
        }
    }
    if (!(p[0].revents & POLLIN))
        return 0;
    const ssize_t n = ::read(master_, buffer, size);
    if (n < 0)
        return (errno == EAGAIN || errno == EINTR) ? 0 : -1;
    return n;
}

void PtyPort::HangUp()
{
    pty_port::CloseFd(slave_);
    pty_port::CloseFd(master_);
}

void PtyPort::Interrupt()
{
    const std::uint8_t b = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake_[1], &b, 1);
}

bool PtyPort::Write(const std::uint8_t* data, std::size_t size, std::chrono::nanoseconds byteTime)
{
    if (master_ < 0)
        return false;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    std::size_t sent = 0;
    while (sent < size) {
        std::size_t due = size;
        if (byteTime.count() > 0) {
            // Bytes due since the start: with a byteTime of 100 us, 250 us gives 2. If 2 are
            // already sent, the wait runs to 300 us. Counting from start keeps delays from adding
            // up, as overdue bytes go out together.
            due = static_cast<std::size_t>((Clock::now() - start) / byteTime);
            if (due > size)
                due = size;
            if (due <= sent) {
                qvx::timing::HoldUntil(start + byteTime * static_cast<std::int64_t>(sent + 1));
                continue;
            }
        }
        const ssize_t n = ::write(master_, data + sent, due - sent);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return false;
        } else {
            pollfd p{master_, POLLOUT, 0};
            ::poll(&p, 1, 10);
        }
    }
    return true;
}

}  // namespace drivesim
