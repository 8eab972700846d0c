/*
 * Gives a channel editor the baud rate of a serial line as field 1 and carries a changed rate or
 * address over to a drive. The methods that touch the channel reach it through Serial(), which is
 * null when m_channel is not a serial channel. Rates are looked up in the table of
 * SerialBaudRateEntries(), where the position of a rate is also its baud code. ChangeLinkSettings
 * works through the rate first and the address second, reopening a connected link after each one
 * that changed.
 */
#include "app/connection/SerialChannelEditor.h"

#include "app/framework/texts/ConnectionTexts.h"
#include "app/model/host/SerialChannel.h"
#include "app/model/transfer/IDriveConnector.h"
#include "app/model/transfer/IParamTransfer.h"

bool SerialChannelEditor::IsFieldEnabled(int field)
{
    return field == 0 || field == 1;
}

qvx_host::SerialChannel* SerialChannelEditor::Serial() const
{
    return dynamic_cast<qvx_host::SerialChannel*>(m_channel);
}

void SerialChannelEditor::SetBaudRate(int rate)
{
    if (qvx_host::SerialChannel* serial = Serial())
        serial->SetBaudRate(rate);
}

bool SerialChannelEditor::GetEnum(int field, int& value)
{
    qvx_host::SerialChannel* serial = Serial();
    if (field != 1 || serial == nullptr)
        return false;
    value = serial->GetBaudRate();
    return true;
}

bool SerialChannelEditor::SetEnum(int field, int value)
{
    qvx_host::SerialChannel* serial = Serial();
    if (field != 1 || serial == nullptr)
        return false;
    serial->SetBaudRate(value);
    return true;
}

bool SerialChannelEditor::GetEnumEntries(int field, EnumEntries& entries)
{
    entries.clear();
    if (field != 1)
        return false;
    AppendEnumEntries(SerialBaudRateEntries(), entries);
    return true;
}

// Returns -1 both for a missing serial channel and for a rate outside the table, so callers test
// for a negative index before they use it.
int SerialChannelEditor::FindBaudIndex()
{
    qvx_host::SerialChannel* serial = Serial();
    if (serial == nullptr)
        return -1;
    const auto& table = SerialBaudRateEntries();
    for (int i = 0; i < SerialBaudRateEntryCount; ++i) {
        if (table[static_cast<size_t>(i)].value == serial->GetBaudRate())
            return i;
    }
    return -1;
}

int SerialChannelEditor::BaudRateOfCode(int code, int fallback)
{
    // The range is checked before the cast: as a size_t, a code of -1 would become a huge index.
    if (code < 0 || code >= SerialBaudRateEntryCount)
        return fallback;
    return SerialBaudRateEntries()[static_cast<size_t>(code)].value;
}

int SerialChannelEditor::BaudRateOfText(const std::string& text, int count, int fallback)
{
    const auto& table = SerialBaudRateEntries();
    // Both bounds count: `count` may narrow the search to the first rates, but a larger one never
    // runs past the table.
    for (int i = 0; i < count && i < SerialBaudRateEntryCount; ++i) {
        if (table[static_cast<size_t>(i)].text == text)
            return table[static_cast<size_t>(i)].value;
    }
    return fallback;
}

std::string SerialChannelEditor::BaudText()
{
    const int index = FindBaudIndex();
    return index < 0 ? std::string() : SerialBaudRateEntries()[static_cast<size_t>(index)].text;
}

bool SerialChannelEditor::ChangeLinkSettings(int addressCode, int baudCode)
{
    // A rate set by other means has no baud code: refuse it before the
    // drive, the model or the profile sees anything.
    const int baudIndex = FindBaudIndex();
    if (baudIndex < 0) {
        SetError(kBaudRateError);
        return false;
    }
    // Without parameter access nothing can be written, and that counts as success.
    if (m_params == nullptr)
        return true;
    m_params->ReadParameterFromDrive(kSerialLinkBlock, true);
    if (m_connector != nullptr)
        m_connector->SetChannel(m_channel);

    // Asked before the write, because the comparison is with the value that the write replaces.
    const bool rateChanges = ParameterDiffers(baudCode, baudIndex);
    if (!ChangeParameter(baudCode, baudIndex)) {
        SetError(kBaudRateError);
        return false;
    }
    // The link is reopened here so that the address below goes out over a link at the new rate.
    if (rateChanges && m_connected != 0 && m_connector != nullptr)
        m_connector->ApplyChannel();

    // A failure from here on returns false but leaves the baud change above in place.
    const bool addressChanges = ParameterDiffers(addressCode, m_address);
    if (!ChangeParameter(addressCode, m_address)) {
        SetError(kAddressError);
        return false;
    }
    if (addressChanges && m_connected != 0 && m_connector != nullptr) {
        m_connector->SetDriveAddress(m_address);
        m_connector->ApplyChannel();
    }
    return true;
}
