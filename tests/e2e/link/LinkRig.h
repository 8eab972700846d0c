#pragma once
// One drive simulator and one interface selector joined by a pty (RS-232,
// or RS-485 with the line's echo, or USB through a virtual adapter whose
// byte stream is the pty) or through the comm gateway. Shared by
// the end-to-end tests and the link benchmarks.

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/usb/VirtualAdapterLibrary.h"
#include "server/link/InterfaceSelector.h"
#include "tools/drivesim/DriveSimulator.h"
#include "tools/drivesim/GatewayPump.h"

namespace linkrig {

using Bytes = std::vector<std::uint8_t>;

enum class Path { Rs232, Rs485Echo, Gateway, Usb };

inline std::string Name(Path path)
{
    switch (path) {
    case Path::Rs232:
        return "Rs232";
    case Path::Rs485Echo:
        return "Rs485Echo";
    case Path::Gateway:
        return "Gateway";
    case Path::Usb:
        return "Usb";
    }
    return "";
}

inline Bytes ReadRequest(std::uint8_t index, std::size_t size)
{
    return {0x3F, 0x01, index, 0x00, static_cast<std::uint8_t>(size / 2)};
}

struct Reply {
    std::int32_t sendCode = -1;
    std::int32_t code = -1;
    std::int32_t count = -1;
    Bytes bytes;
};

class Rig {
public:
    Rig(Path path, std::int32_t rxTimeOut, drivesim::SimulatorOptions options = {}) : sim_(WithEcho(path, options))
    {
        if (path == Path::Gateway) {
            setupCode_ = SetLinkInterfaceType(&link_, COMM_GATEWAY);
            pump_ = std::make_unique<drivesim::GatewayPump>(
                sim_,
                [this] {
                    Bytes frame(600);
                    std::int32_t size = 0;
                    ReadLinkRawBytes(&link_, 600, &size, frame.data());
                    frame.resize(static_cast<std::size_t>(size));
                    return frame;
                },
                [this](const Bytes& frame) {
                    WriteLinkRawBytes(&link_, static_cast<std::int32_t>(frame.size()), frame.data());
                });
            pump_->Start();
        } else if (path == Path::Usb) {
            setupCode_ = SetLinkInterfaceType(&link_, USB);
            port_ = sim_.StartPty();
            adapters_ = std::make_shared<qvx::usb::VirtualAdapterLibrary>(
                std::vector<qvx::usb::VirtualAdapter>{{"QX Servo Drive", "SIM", kUsbLocation, port_}});
            qvx::usb::InstallAdapters(adapters_);
            if (setupCode_ == INTERFACE_OK)
                setupCode_ = SetLinkComPort(&link_, std::to_string(kUsbLocation));
        } else {
            setupCode_ = SetLinkInterfaceType(&link_, path == Path::Rs485Echo ? RS_485 : RS_232);
            port_ = sim_.StartPty();
            if (setupCode_ == INTERFACE_OK)
                setupCode_ = SetLinkComPort(&link_, port_);
        }
        SetLinkRxTimeOut(&link_, rxTimeOut);
    }

    ~Rig()
    {
        pump_.reset();
        CloseLinkPort(&link_);
        sim_.Stop();
        if (adapters_)
            qvx::usb::InstallAdapters(nullptr);
    }

    // The drive's line came back under `path`: the port text names it (the
    // USB adapter is plugged in again at its location instead).
    std::int32_t Reattach(const std::string& path)
    {
        port_ = path;
        if (!adapters_)
            return SetLinkComPort(&link_, path);
        adapters_->Plug({"QX Servo Drive", "SIM", kUsbLocation, path});
        return INTERFACE_OK;
    }

    // INTERFACE_OK when the link came up.
    std::int32_t SetupCode() const { return setupCode_; }

    Reply Exchange(const Bytes& message, std::int32_t expected, std::int32_t capacity = 512)
    {
        const std::int32_t sent = SendLinkMessage(&link_, static_cast<std::int32_t>(message.size()), message.data());
        Reply r = Receive(expected, capacity);
        r.sendCode = sent;
        return r;
    }

    Reply Receive(std::int32_t expected, std::int32_t capacity = 512)
    {
        Reply r;
        r.bytes.assign(static_cast<std::size_t>(capacity), 0);
        r.code = ReadLinkReply(&link_, expected, &r.count, r.bytes.data(), capacity);
        r.bytes.resize(static_cast<std::size_t>(std::max(0, std::min(r.count, capacity))));
        return r;
    }

    // Waits until `count` answers in all have reached the server's side.
    bool WaitForAnswers(std::uint64_t count)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while ((pump_ ? pump_->Delivered() : sim_.Stats().answers) < count) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // Waits until the simulator has taken every queued fault: a request the
    // link gave up on may reach the simulator after the link's time-out.
    bool WaitForFaultsTaken()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (sim_.PendingFaults() != 0) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    drivesim::DriveSimulator& Sim() { return sim_; }
    CInterfaceSelector& Link() { return link_; }
    const std::string& Port() const { return port_; }

private:
    static drivesim::SimulatorOptions WithEcho(Path path, drivesim::SimulatorOptions options)
    {
        options.rs485Echo = path == Path::Rs485Echo;
        return options;
    }

    static constexpr std::uint32_t kUsbLocation = 0x01000021;

    drivesim::DriveSimulator sim_;
    std::shared_ptr<qvx::usb::VirtualAdapterLibrary> adapters_;
    CInterfaceSelector link_;
    std::unique_ptr<drivesim::GatewayPump> pump_;
    std::string port_;
    std::int32_t setupCode_ = INTERFACE_OK;
};

}  // namespace linkrig
