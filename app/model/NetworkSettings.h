/*
 * Stores the network kind with its address and speed values, and classifies the network from the
 * kind number alone. Equals and CopyFrom walk the same field list, so they cover the same members.
 * The two kind tests overlap: 4 to 6 pass both, 1 passes only the CAN test, 3 and 7 only the
 * network-family test, and 0 and 2 neither.
 */
#pragma once

#include "app/model/RecordFields.h"

#include <cstdint>
#include <tuple>

namespace qvx_drive {

// The drive's network: firmware network kind, address and speed.
class NetworkSettings {
public:
    NetworkSettings() = default;
    NetworkSettings(const NetworkSettings&) = delete;
    NetworkSettings& operator=(const NetworkSettings&) = delete;

    bool Equals(const NetworkSettings& other) const;
    void CopyFrom(const NetworkSettings& other);

    int32_t GetKind() const { return m_kind; }
    void SetKind(int32_t kind) { m_kind = kind; }
    bool GetProtocolSelectable() const { return m_protocolSelectable; }
    void SetProtocolSelectable(bool value) { m_protocolSelectable = value; }
    int32_t GetAddress() const { return m_address; }
    void SetAddress(int32_t value) { m_address = value; }
    int32_t GetBaudRate() const { return m_baudRate; }
    void SetBaudRate(int32_t value) { m_baudRate = value; }
    int32_t GetIpAddress() const { return m_ipAddress; }
    void SetIpAddress(int32_t value) { m_ipAddress = value; }

    // Kinds that speak the CAN application protocol: 1, 4, 5 and 6.
    bool UsesCanProtocol() const { return m_kind == 1 || (m_kind >= 4 && m_kind <= 6); }
    // Kinds addressed by node and IP address: 3 to 7.
    bool IsNetworkFamily() const { return m_kind >= 3 && m_kind <= 7; }

private:
    // A new member must be listed here too, or Equals would ignore it and CopyFrom would leave the
    // target's old value.
    static constexpr auto Fields()
    {
        return std::tuple{&NetworkSettings::m_kind, &NetworkSettings::m_protocolSelectable, &NetworkSettings::m_address,
                          &NetworkSettings::m_baudRate, &NetworkSettings::m_ipAddress};
    }

    int32_t m_kind = 0;
    bool m_protocolSelectable = false;
    int32_t m_address = 127;
    int32_t m_baudRate = 0;
    // Signed, so an address with its top bit set reads as negative.
    int32_t m_ipAddress = 0;
};

inline bool NetworkSettings::Equals(const NetworkSettings& other) const
{
    return RecordEquals(*this, other, Fields());
}

inline void NetworkSettings::CopyFrom(const NetworkSettings& other)
{
    RecordCopy(*this, other, Fields());
}

}  // namespace qvx_drive
