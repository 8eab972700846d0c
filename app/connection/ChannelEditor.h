#pragma once

// The editor behind the channel settings of the connect dialog: one host
// channel descriptor and the drive address as numbered fields. It opens from
// the last connection remembered in the profile, else from the values the
// server holds for the connected drive, else from fixed defaults; it writes
// changed link settings into a connected drive with verified writes and
// remembers them in the profile when they are committed.
//
// Fields: 0 drive address; 1 baud or bit rate; 2 port, device, channel
// number or IPv4 value; 3 to 6 the motion-network controller (mode, number,
// port, address).

#include <functional>
#include <string>
#include <vector>

#include "app/framework/editing/QVXDataEditor.h"
#include "app/model/ParameterCodes.h"

namespace qvx_host {
class Channel;
}
namespace qvx_drive {
class IDriveConnector;
class IParamTransfer;
}  // namespace qvx_drive

class ChannelEditor : public QVXDataEditor {
public:
    // Parameter codes of the link settings.
    static constexpr int kRs232AddressCode = 0;
    static constexpr int kRs232BaudCode = 1;
    static constexpr int kRs485AddressCode = 2;
    static constexpr int kRs485BaudCode = 3;
    static constexpr int kSerialLinkBlock = 0x40000000;
    static constexpr int kCanNodeCode = qvx_drive::codes::kCanAddress;
    static constexpr int kCanBitRateCode = qvx_drive::codes::kCanBaud;
    static constexpr int kCanResetCommandCode = 0x4D000D;
    static constexpr int kSerialNumberTextCode = 0x230011;
    // Marks a write that changes the link the message travels on.
    static constexpr int kLinkWriteBit = 0x08000000;

    // How the program lists its serial ports and asks for the hidden
    // engineering mode; the application installs both at start-up. Without
    // them the offered serial ports are listed and the mode is off.
    using PortProbe = std::function<void(std::vector<std::string>& ports)>;
    using ModeQuery = std::function<bool()>;
    static void SetPortProbe(PortProbe probe);
    static void SetEngineeringModeQuery(ModeQuery query);
    static bool IsEngineeringMode();
    // Fills `ports` with the machine's serial ports (nothing is opened).
    static void ProbeComPorts(std::vector<std::string>& ports);

    // Binds the descriptor this editor edits (not owned).
    void SetChannel(qvx_host::Channel* channel) { m_channel = channel; }
    qvx_host::Channel* GetChannel() const { return m_channel; }
    bool IsConnectedWhenOpened() const { return m_connected != 0; }
    int GetDriveAddress() const { return m_address; }

    bool Open() override;
    bool IsFieldEnabled(int field) override;
    bool GetInt(int field, int& value) override;
    bool SetInt(int field, int value) override;

    // Fills the channel and the address from the values the server holds
    // for the drive; false without a parameter interface.
    virtual bool ReadFromDrive();

    // Reads "Drive Address" of the profile into the address; true when one
    // was remembered.
    bool HasStoredAddress();
    // The server's held value of the code differs from `value` (or cannot be
    // read).
    bool ParameterDiffers(int code, int value);
    // Stores the value in the model and, with a drive connected, writes it
    // verified as a link write; a refused write puts the old value back.
    bool ChangeParameter(int code, int value);

protected:
    ChannelEditor() = default;

    // Profile values of the last connection (section "Connect To Drive");
    // without an application object reads give the default and writes
    // nothing.
    static int ProfileInt(const char* entry, int fallback);
    static std::string ProfileString(const char* entry, const char* fallback);
    static void WriteProfileInt(const char* entry, int value);
    static void WriteProfileString(const char* entry, const std::string& value);

    unsigned char m_connected = 0;
    qvx_host::Channel* m_channel = nullptr;
    int m_address = -1;
    qvx_drive::IDriveConnector* m_connector = nullptr;
    qvx_drive::IParamTransfer* m_params = nullptr;
};
