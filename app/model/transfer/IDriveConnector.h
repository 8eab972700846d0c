#pragma once

#include <string>

namespace qvx_host {
class Channel;
}

namespace qvx_drive {

// The channel to the drive, its address, connecting and disconnecting.
class IDriveConnector {
public:
    virtual int GetDriveAddress() = 0;
    virtual bool SetDriveAddress(int address) = 0;
    virtual qvx_host::Channel* GetChannel() = 0;
    virtual void SetChannel(qvx_host::Channel* channel) = 0;
    virtual bool ApplyChannel() = 0;
    virtual bool Connect() = 0;
    virtual bool IsConnected() = 0;
    virtual void Disconnect() = 0;
    virtual bool IsCanInterface() = 0;
    // Operations the adapter does not support: false or null.
    virtual bool Unsupported9() = 0;
    virtual bool Unsupported10() = 0;
    virtual void* Unsupported11() = 0;
    virtual bool Unsupported12(const std::string& text) = 0;
    virtual bool Unsupported13(const std::string& text) = 0;

protected:
    ~IDriveConnector() = default;
};

}  // namespace qvx_drive
