/*
 * Limits the serial editor to the first five rates and fills address, port and rate. Open in the
 * base class uses either the profile or ReadFromDrive, and calls Revert when the drive read
 * returns false.
 */
#include "app/connection/RS232ChannelEditor.h"

#include "app/framework/texts/ConnectionTexts.h"
#include "app/model/host/RSChannel.h"
#include "app/model/transfer/IParamTransfer.h"

namespace {

// The rates an RS-232 line offers: the first five serial rates.
constexpr int kRs232RateCount = 5;
constexpr int kRs232Rate = 115200;

}  // namespace

bool RS232ChannelEditor::GetEnumEntries(int field, EnumEntries& entries)
{
    if (field != 1)
        return RSChannelEditor::GetEnumEntries(field, entries);
    entries.clear();
    const auto& table = SerialBaudRateEntries();
    entries.insert(entries.end(), table.begin(), table.begin() + kRs232RateCount);
    return true;
}

bool RS232ChannelEditor::Revert()
{
    m_address = 63;
    if (qvx_host::RSChannel* port = Port())
        port->SetPortName(FirstPort());
    SetBaudRate(kRs232Rate);
    return true;
}

bool RS232ChannelEditor::ReadFromDrive()
{
    if (m_params == nullptr)
        return false;
    if (qvx_host::RSChannel* port = Port())
        port->SetPortName(FirstPort());
    // Read into a copy, so m_address changes only when the call succeeds.
    int address = m_address;
    if (m_params->GetParameterValueInt(kRs232AddressCode, address))
        m_address = address;
    // Preset to 4, the last offered code, which stands if the read leaves it untouched; an answer
    // outside 0 to 4, such as 6, is also turned into 4 below.
    int code = kRs232RateCount - 1;
    m_params->GetParameterValueInt(kRs232BaudCode, code);
    if (code < 0 || code >= kRs232RateCount)
        code = kRs232RateCount - 1;
    SetBaudRate(BaudRateOfCode(code, kRs232Rate));
    return true;
}

void RS232ChannelEditor::LoadBaudFromProfile()
{
    // 115200 is the rate unless one of the four slower texts is remembered.
    const std::string text = ProfileString(ProfileKeyBaudRate, "115200");
    SetBaudRate(BaudRateOfText(text, kRs232RateCount - 1, kRs232Rate));
}
