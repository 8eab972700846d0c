/*
 * Keeps the node id and bus speed of a CAN channel while they are edited, and moves them between
 * the profile, the drive and the channel object. Open takes them from the profile when an address
 * is stored, otherwise from the drive, and falls back to defaults when there is no parameter
 * transfer. Apply writes to the drive first and to the profile last. The channel object counts in
 * bit/s while the drive parameter and the profile use kbit/s, so speeds are scaled by 1000 on the
 * way.
 */
#include "app/connection/CANChannelEditor.h"

#include <cstdlib>

#include "app/connection/SerialChannelEditor.h"
#include "app/framework/texts/ConnectionTexts.h"
#include "app/model/host/CANChannel.h"
#include "app/model/transfer/IDriveConnector.h"
#include "app/model/transfer/IParamTransfer.h"

qvx_host::CANChannel* CANChannelEditor::Can() const
{
    // Gives null when m_channel is null or is no CANChannel, which is why the callers test the
    // result.
    return dynamic_cast<qvx_host::CANChannel*>(m_channel);
}

bool CANChannelEditor::Open()
{
    ChannelEditor::Open();
    qvx_host::CANChannel* can = Can();
    if (HasStoredAddress()) {
        if (can != nullptr) {
            const std::string channel = ProfileString(ProfileKeySerialPort, "0");
            can->SetChannelIndex(static_cast<int>(std::strtol(channel.c_str(), nullptr, 10)));
            // The profile holds the kbit/s text that Apply wrote, so it is compared with the entry
            // texts and not converted: "500" selects the entry with that text and takes its value.
            // Text that matches no entry leaves the default of 1000000.
            int rate = kDefaultBitRate;
            const std::string text = ProfileString(ProfileKeyBaudRate, "1000");
            for (const auto& entry : CanBitRateEntries()) {
                if (entry.text == text) {
                    rate = entry.value;
                    break;
                }
            }
            can->SetBitRate(rate);
        }
    } else if (!ReadFromDrive()) {
        // ReadFromDrive fails only when m_params is null; a single unreadable parameter does not
        // lead here.
        Revert();
    }
    return true;
}

bool CANChannelEditor::IsFieldEnabled(int field)
{
    return field == 0 || field == 1;
}

bool CANChannelEditor::GetEnum(int field, int& value)
{
    qvx_host::CANChannel* can = Can();
    if (can == nullptr)
        return false;
    if (field == 1) {
        value = can->GetBitRate();
        return true;
    }
    if (field == 2) {
        value = can->GetChannelIndex();
        return true;
    }
    return false;
}

bool CANChannelEditor::SetEnum(int field, int value)
{
    qvx_host::CANChannel* can = Can();
    if (can == nullptr)
        return false;
    if (field == 1) {
        can->SetBitRate(value);
        return true;
    }
    if (field == 2) {
        can->SetChannelIndex(value);
        return true;
    }
    return false;
}

bool CANChannelEditor::GetEnumEntries(int field, EnumEntries& entries)
{
    // Cleared first, so an unknown field returns false with an empty list.
    entries.clear();
    if (field == 1) {
        AppendEnumEntries(CanBitRateEntries(), entries);
        return true;
    }
    if (field == 2) {
        AppendEnumEntries(CanChannelNumberEntries(), entries);
        return true;
    }
    return false;
}

bool CANChannelEditor::Revert()
{
    m_address = 1;
    if (qvx_host::CANChannel* can = Can()) {
        can->SetBitRate(kDefaultBitRate);
        can->SetChannelIndex(0);
    }
    return true;
}

bool CANChannelEditor::ReadFromDrive()
{
    if (m_params == nullptr)
        return false;
    qvx_host::CANChannel* can = Can();
    if (can != nullptr)
        can->SetChannelIndex(0);
    int node = m_address;
    if (m_params->GetParameterValueInt(kCanNodeCode, node))
        m_address = node;
    // A failed read keeps the present speed; otherwise 500 from the drive becomes 500000 for the
    // channel.
    int kbit = 0;
    if (can != nullptr && m_params->GetParameterValueInt(kCanBitRateCode, kbit))
        can->SetBitRate(kbit * 1000);
    return true;
}

bool CANChannelEditor::Apply()
{
    qvx_host::CANChannel* can = Can();
    if (can == nullptr)
        return false;
    const int kbit = can->GetBitRate() / 1000;
    if (m_params != nullptr) {
        if (m_connector != nullptr)
            m_connector->SetChannel(m_channel);
        // Each difference is taken before its own write, because the two decide below whether the
        // drive needs a communication reset.
        const bool rateChanges = ParameterDiffers(kCanBitRateCode, kbit);
        if (!ChangeParameter(kCanBitRateCode, kbit)) {
            SetError(SerialChannelEditor::kBaudRateError);
            return false;
        }
        const bool nodeChanges = ParameterDiffers(kCanNodeCode, m_address);
        if (!ChangeParameter(kCanNodeCode, m_address)) {
            SetError(SerialChannelEditor::kAddressError);
            return false;
        }
        // The drive takes the new node id and bus speed at its communication
        // reset; the link then reopens on them.
        if ((rateChanges || nodeChanges) && m_connected != 0 && m_connector != nullptr) {
            m_params->WriteParameterToDrive(kCanResetCommandCode, true);
            m_connector->SetDriveAddress(m_address);
            m_connector->ApplyChannel();
        }
    }
    // Reached only when both parameter changes succeeded or m_params is null, so a value the drive
    // refused is not stored for the next Open.
    WriteProfileInt(ProfileKeyDriveAddress, m_address);
    WriteProfileString(ProfileKeySerialPort, std::to_string(can->GetChannelIndex()));
    WriteProfileString(ProfileKeyBaudRate, std::to_string(kbit));
    return true;
}
