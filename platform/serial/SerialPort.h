#pragma once
// A serial port on termios, with the calls and records of the Windows
// communications API that the serial transports are written against:
// device control block, time-outs, purge, read and write with time-outs.
// Port names are device paths (/dev/ttyS0, /dev/ttyUSB0, a pty slave).

#include <cerrno>
#include <cstdint>
#include <string>

namespace qvx::serial {

inline constexpr std::uint8_t NOPARITY = 0;
inline constexpr std::uint8_t ODDPARITY = 1;
inline constexpr std::uint8_t EVENPARITY = 2;
inline constexpr std::uint8_t MARKPARITY = 3;
inline constexpr std::uint8_t SPACEPARITY = 4;

inline constexpr std::uint8_t ONESTOPBIT = 0;
inline constexpr std::uint8_t ONE5STOPBITS = 1;
inline constexpr std::uint8_t TWOSTOPBITS = 2;

inline constexpr std::uint8_t DTR_CONTROL_DISABLE = 0;
inline constexpr std::uint8_t DTR_CONTROL_ENABLE = 1;
inline constexpr std::uint8_t DTR_CONTROL_HANDSHAKE = 2;

inline constexpr std::uint8_t RTS_CONTROL_DISABLE = 0;
inline constexpr std::uint8_t RTS_CONTROL_ENABLE = 1;
inline constexpr std::uint8_t RTS_CONTROL_HANDSHAKE = 2;
inline constexpr std::uint8_t RTS_CONTROL_TOGGLE = 3;

inline constexpr std::uint32_t PURGE_TXABORT = 0x0001;
inline constexpr std::uint32_t PURGE_RXABORT = 0x0002;
inline constexpr std::uint32_t PURGE_TXCLEAR = 0x0004;
inline constexpr std::uint32_t PURGE_RXCLEAR = 0x0008;

inline constexpr std::uint32_t MAXDWORD = 0xFFFFFFFFu;

// Device control block: the port settings the transports read and apply.
struct DCB {
    std::uint32_t BaudRate = 9600;
    bool fBinary = true;
    bool fParity = false;
    bool fOutxCtsFlow = false;
    bool fOutxDsrFlow = false;
    std::uint8_t fDtrControl = DTR_CONTROL_ENABLE;
    bool fDsrSensitivity = false;
    bool fTXContinueOnXoff = true;
    bool fOutX = false;
    bool fInX = false;
    bool fErrorChar = false;
    bool fNull = false;
    std::uint8_t fRtsControl = RTS_CONTROL_ENABLE;
    bool fAbortOnError = false;
    std::uint8_t ByteSize = 8;
    std::uint8_t Parity = NOPARITY;
    std::uint8_t StopBits = ONESTOPBIT;
};

// Time-outs in milliseconds, with the Windows meaning: a read waits at most
// ReadTotalTimeoutMultiplier * n + ReadTotalTimeoutConstant for n bytes and
// returns what arrived (all zero: wait for all bytes; ReadIntervalTimeout
// MAXDWORD with both totals zero: return at once); ReadIntervalTimeout, when
// not zero, also ends a read after that gap between two bytes. Writes
// likewise with the write values (both zero: no limit).
struct COMMTIMEOUTS {
    std::uint32_t ReadIntervalTimeout = 0;
    std::uint32_t ReadTotalTimeoutMultiplier = 0;
    std::uint32_t ReadTotalTimeoutConstant = 0;
    std::uint32_t WriteTotalTimeoutMultiplier = 0;
    std::uint32_t WriteTotalTimeoutConstant = 0;
};

class SerialPort {
public:
    SerialPort() = default;
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;
    ~SerialPort();

    // Opens a terminal device for reading and writing, exclusively among
    // the programs that lock serial ports (flock). Anything that is not a
    // terminal is refused. False with LastError set on failure.
    bool Open(const std::string& path);
    bool IsOpen() const { return fd_ >= 0; }
    bool CloseHandle();

    bool GetCommState(DCB* dcb);
    bool SetCommState(const DCB& dcb);
    // The kernel sizes its own queues; accepted while the port is open.
    bool SetupComm(std::uint32_t inQueue, std::uint32_t outQueue);
    bool GetCommTimeouts(COMMTIMEOUTS* timeouts);
    bool SetCommTimeouts(const COMMTIMEOUTS& timeouts);
    bool PurgeComm(std::uint32_t flags);

    // Reads up to `count` bytes within the read time-outs. True when the
    // read ended normally (all bytes, or the time-out ran out with fewer);
    // false on a device error. `bytesRead` always holds what was placed.
    // Bytes that arrived before a hang-up are read first; then the read
    // stops at once (see IsLost).
    bool ReadFile(std::uint8_t* buffer, std::uint32_t count, std::uint32_t* bytesRead);
    // Writes `count` bytes within the write time-outs. True unless the
    // device reported an error; `bytesWritten` may be short after a time-out.
    bool WriteFile(const std::uint8_t* buffer, std::uint32_t count, std::uint32_t* bytesWritten);

    // True once the device has gone: the terminal was hung up (an adapter
    // pulled out, the far end of a pty closed) or reports EIO, ENXIO or
    // ENODEV. Every read and write then fails at once with LastError()
    // kPortLostError, without waiting; only closing and opening again helps.
    bool IsLost() const { return lost_; }
    static constexpr int kPortLostError = ENODEV;

    // Bytes received and not yet read.
    std::uint32_t BytesWaiting() const;

    // errno of the last failed call.
    int LastError() const { return lastError_; }

private:
    bool Fail(int error);
    // Marks the device gone and fails with kPortLostError.
    bool Lose();

    int fd_ = -1;
    int lastError_ = 0;
    bool lost_ = false;
    COMMTIMEOUTS timeouts_{};
};

}  // namespace qvx::serial
