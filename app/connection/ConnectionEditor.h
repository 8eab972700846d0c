#pragma once

// The editor of the drive's own network settings (transfer class 27): which
// network the drive is configured for (shown by name only), its address on
// that network, the IPv4 address of the Ethernet-based networks and the rate
// of the serial and CAN networks. The network kind decides the labels, the
// address bound and which fields may be edited.

#include <string>

#include "app/framework/editing/TransferEditor.h"

namespace qvx_drive {
class NetworkSettings;
}

class ConnectionEditor : public TransferEditor {
public:
    enum Field { kKindField = 0, kAddressField = 1, kIpAddressField = 2, kRateField = 3 };

    static constexpr int kTransferClass = 27;
    // 192.168.100.0: the subnet of Ethernet Powerlink, the node id its last byte.
    static constexpr unsigned kPowerlinkSubnet = 0xC0A86400u;

    ConnectionEditor(IDriveAdapter* adapter, qvx_drive::TransferManager* manager);

    // Makes sure transfer 27 exists and binds the edited model's record.
    bool Open() override;
    // Writes transfer 27 to the drive, parameter by parameter, not verified.
    bool Apply() override;
    void Cancel() override;
    int GetTransferId(int field) override;

    bool IsFieldEnabled(int field) override;
    bool GetFieldLabel(int field, std::string& text) override;
    bool GetFieldUnits(int field, std::string& text) override;
    bool GetInt(int field, int& value) override;
    bool SetInt(int field, int value) override;
    bool GetEnum(int field, int& value) override;
    bool SetEnum(int field, int value) override;
    bool GetEnumEntries(int field, EnumEntries& entries) override;

    // The serial and CAN kinds (0 to 2), as opposed to the Ethernet-based
    // network kinds (3 to 7).
    bool IsFieldbusKind();
    // The bound record's kind; -1 before Open.
    int GetKind() const;

    // The kind's table row: name, address label and largest address. Kinds
    // outside the table have empty texts and no address.
    static std::string KindName(int kind);
    static std::string AddressLabel(int kind);
    static int MaximumAddress(int kind);

private:
    qvx_drive::NetworkSettings* m_record = nullptr;
};
