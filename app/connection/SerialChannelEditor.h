#pragma once

// A channel editor of a serial line (RS-232, RS-485, USB): adds the baud
// rate as field 1 and the change of a connected drive's serial link.

#include "app/connection/ChannelEditor.h"

namespace qvx_host {
class SerialChannel;
}

class SerialChannelEditor : public ChannelEditor {
public:
    static constexpr char kBaudRateError[] = "Could not change baud rate.";
    static constexpr char kAddressError[] = "Could not change address.";

    bool IsFieldEnabled(int field) override;
    bool GetEnum(int field, int& value) override;
    bool SetEnum(int field, int value) override;
    // All eight serial rates for field 1.
    bool GetEnumEntries(int field, EnumEntries& entries) override;

    // Writes the address and the baud code into a connected drive (verified
    // link writes) and reopens the link where they changed; a rate that is
    // not one of the serial rates is refused before anything is sent.
    bool ChangeLinkSettings(int addressCode, int baudCode);
    // The index of the channel's rate among the serial rates, -1 when none.
    int FindBaudIndex();

protected:
    SerialChannelEditor() = default;
    qvx_host::SerialChannel* Serial() const;
    void SetBaudRate(int rate);
    // The rate of a baud code read from a drive; a code outside the table
    // gives `fallback`.
    static int BaudRateOfCode(int code, int fallback);
    // The rate whose text is `text` among the first `count` serial rates,
    // else `fallback`.
    static int BaudRateOfText(const std::string& text, int count, int fallback);
    // The text of the channel's rate in the table (empty when none).
    std::string BaudText();
};
