/*
 * Fills an RS-485 channel from defaults, the drive or the profile, with the whole rate table
 * allowed, so unlike RS-232 no code is cut off here.
 */
#include "app/connection/RS485ChannelEditor.h"

#include "app/framework/texts/ConnectionTexts.h"
#include "app/model/host/RSChannel.h"
#include "app/model/transfer/IParamTransfer.h"

bool RS485ChannelEditor::Revert()
{
    m_address = 63;
    if (qvx_host::RSChannel* port = Port())
        port->SetPortName(FirstPort());
    SetBaudRate(9600);
    return true;
}

bool RS485ChannelEditor::ReadFromDrive()
{
    if (m_params == nullptr)
        return false;
    if (qvx_host::RSChannel* port = Port())
        port->SetPortName(FirstPort());
    int address = m_address;
    if (m_params->GetParameterValueInt(kRs485AddressCode, address))
        m_address = address;
    // Stays -1 if the read leaves it untouched; that is no rate's code, so the rate becomes
    // kFallbackRate, not the 9600 of Revert.
    int code = -1;
    m_params->GetParameterValueInt(kRs485BaudCode, code);
    SetBaudRate(BaudRateOfCode(code, kFallbackRate));
    return true;
}

void RS485ChannelEditor::LoadBaudFromProfile()
{
    const std::string text = ProfileString(ProfileKeyBaudRate, "921600");
    SetBaudRate(BaudRateOfText(text, SerialBaudRateEntryCount, kFallbackRate));
}
