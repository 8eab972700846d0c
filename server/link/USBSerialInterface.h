#pragma once
// Transport for USB: the drive's USB serial adapter carrying the serial
// frame, checked exactly as on RS-232. What differs from the serial
// transport is how the adapter is found and opened:
//
// - the port text's leading digits are the adapter's location id; "0"
//   opens the first attached adapter by its description;
// - GetNetworkDevices lists the location ids of the attached adapters that
//   describe themselves as a drive;
// - InitializeComPortByID opens one by location id.
//
// The adapter library is loaded on first use, so selecting USB succeeds
// without it; opening and listing then answer UNABLE_TO_OPEN_COMM_PORT.
// As on the serial line, a send or receive on a closed adapter answers
// NO_COMM_PORT_INITIALIZED, and an adapter that goes away is closed and
// reported as kPortLost. The frame checksum's service variant is never
// selected over USB.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/usb/AdapterLibrary.h"
#include "server/link/FramedStreamInterface.h"

class CUSBSerialInterface : public CFramedStreamInterface<qvx::usb::Device> {
public:
    // The description that marks an adapter as a drive's.
    static constexpr const char* kDriveDescription = "QX Servo Drive";
    // Room of the open description, terminating NUL included.
    static constexpr std::size_t kDescriptionRoom = 100;
    static constexpr std::uint8_t kLatencyTimer = 2;

    CUSBSerialInterface();
    ~CUSBSerialInterface() override;

    std::int32_t WriteMessage(std::int32_t MessageSize, const std::uint8_t* Message) override;
    std::int32_t ReadMessage(std::int32_t MaxMessageSize, std::int32_t* MessageSize, std::uint8_t* Message) override;
    std::int32_t CloseComPort() override;
    std::int32_t InitializeComPort() override;
    std::int32_t SetComPort(const std::string& ComPort) override;
    std::int32_t GetNetworkDevices(std::int32_t MaxNumDevices, std::int32_t* NumDevices,
                                   std::uint32_t* deviceList) override;
    std::int32_t InitializeComPortByID(std::uint32_t id) override;

    // The value of a port text's leading decimal digits; 0 without any,
    // and the largest 32-bit value for a run beyond it.
    static std::uint32_t LeadingNumber(const std::string& text);

protected:
    qvx::usb::Device* OpenPortOrNull() override;
    std::int32_t LosePort() override;
    std::int32_t TakeRateWhileClosed() override;

private:
    std::int32_t OpenBySettings();
    std::int32_t OpenById(std::uint32_t id);
    // Purges and closes an open adapter before it is opened again.
    void CloseForReopen();
    bool IsOpen() const { return device_ != nullptr; }

    std::shared_ptr<qvx::usb::Library> library_;
    std::unique_ptr<qvx::usb::Device> device_;
    // The text the adapter was last opened by (a description, or a
    // location's decimal text); this transport's own.
    std::string openDescription_;
};
