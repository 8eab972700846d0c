#pragma once
// Transport for RS-232 and RS-485 (the same for both): a serial device
// carrying the serial frame. On a two-wire RS-485 line the transport hears
// its own frame before the answer and discards it.
//
// The port opens only on request (InitializeComPort, or a SetComPort or
// SetBaudRate that changes the setting); a send or receive never opens it.
// A device that goes away (hang-up) is closed at once and reported as
// kPortLost.
//
// The port text is a device path; the suffix " /K" anywhere in it selects
// the frame checksum's service variant for the whole module, and the device
// path is then the text up to its first blank.
//
// WriteMessage and ReadMessage move raw bytes without a frame: a write puts
// the caller's bytes on the line as they stand (at most one frame's length),
// a read takes what arrives as one burst, never more than the caller's room.

#include <cstdint>
#include <string>

#include "platform/serial/SerialPort.h"
#include "server/link/FramedStreamInterface.h"

class CRs232Ventrel : public CFramedStreamInterface<qvx::serial::SerialPort> {
public:
    CRs232Ventrel();
    ~CRs232Ventrel() override;

    std::int32_t WriteMessage(std::int32_t MessageSize, const std::uint8_t* Message) override;
    std::int32_t ReadMessage(std::int32_t MaxMessageSize, std::int32_t* MessageSize, std::uint8_t* Message) override;
    std::int32_t CloseComPort() override;
    std::int32_t InitializeComPort() override;
    std::int32_t SetComPort(const std::string& ComPort) override;

protected:
    qvx::serial::SerialPort* OpenPortOrNull() override;
    // Closes a port whose device has gone; kPortLost.
    std::int32_t LosePort() override;
    std::int32_t TakeRateWhileClosed() override;

private:
    std::int32_t OpenPort();

    qvx::serial::SerialPort port_;
};
