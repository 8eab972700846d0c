/*
 * Edits two values, the drive address in m_address and the network address, which lives in the
 * channel object itself. Open fills them from the stored profile, from the drive or from the
 * defaults, in that order of preference. SetInt and Revert change only these working values; Apply
 * sends the drive address to the drive and then stores both in the profile.
 */
#include "app/connection/EthernetChannelEditor.h"

#include "app/connection/SerialChannelEditor.h"
#include "app/framework/texts/ConnectionTexts.h"
#include "app/model/host/EthernetChannel.h"
#include "app/model/transfer/IDriveConnector.h"
#include "app/model/transfer/IParamTransfer.h"

qvx_host::EthernetChannel* EthernetChannelEditor::Ethernet() const
{
    // Null when there is no channel or it is of another type, so each caller tests the result.
    return dynamic_cast<qvx_host::EthernetChannel*>(m_channel);
}

bool EthernetChannelEditor::Open()
{
    ChannelEditor::Open();
    // -1 stands for "nothing stored". Only then is the drive asked, and the defaults apply when
    // there is no parameter access either.
    const int network = ProfileInt(ProfileKeyNetwork, -1);
    if (network != -1) {
        if (qvx_host::EthernetChannel* ethernet = Ethernet())
            ethernet->SetAddress(static_cast<uint32_t>(network));
        m_address = ProfileInt(ProfileKeyDriveAddress, 1);
    } else if (!ReadFromDrive()) {
        Revert();
    }
    return true;
}

bool EthernetChannelEditor::IsFieldEnabled(int field)
{
    return field == 0 || field == 2;
}

bool EthernetChannelEditor::GetInt(int field, int& value)
{
    if (field != 2)
        return ChannelEditor::GetInt(field, value);
    qvx_host::EthernetChannel* ethernet = Ethernet();
    if (ethernet == nullptr)
        return false;
    value = static_cast<int>(ethernet->GetAddress());
    return true;
}

bool EthernetChannelEditor::SetInt(int field, int value)
{
    if (field != 2)
        return ChannelEditor::SetInt(field, value);
    qvx_host::EthernetChannel* ethernet = Ethernet();
    if (ethernet == nullptr)
        return false;
    ethernet->SetAddress(static_cast<uint32_t>(value));
    return true;
}

bool EthernetChannelEditor::Revert()
{
    m_address = 1;
    if (qvx_host::EthernetChannel* ethernet = Ethernet())
        ethernet->SetAddress(qvx_host::EthernetChannel::kDefaultAddress);
    return true;
}

bool EthernetChannelEditor::ReadFromDrive()
{
    if (m_params == nullptr)
        return false;
    int address = m_address;
    // A failed read keeps the present address, and the method still reports success; false means
    // only that there is no parameter access.
    if (m_params->GetParameterValueInt(kRs232AddressCode, address))
        m_address = address;
    // The drive does not report its network address.
    if (qvx_host::EthernetChannel* ethernet = Ethernet())
        ethernet->SetAddress(qvx_host::EthernetChannel::kDefaultAddress);
    return true;
}

bool EthernetChannelEditor::Apply()
{
    if (m_params != nullptr) {
        // Must be worked out before ChangeParameter, since afterwards the old value is no longer
        // there to compare with.
        const bool addressChanges = ParameterDiffers(kRs232AddressCode, m_address);
        if (!ChangeParameter(kRs232AddressCode, m_address)) {
            // Leaving here keeps the profile as it was, so an address the drive did not take is
            // not stored.
            SetError(SerialChannelEditor::kAddressError);
            return false;
        }
        // A live connection has to follow the drive to its new address; an unchanged address needs
        // no such step.
        if (addressChanges && m_connected != 0 && m_connector != nullptr)
            m_connector->SetDriveAddress(m_address);
    }
    WriteProfileInt(ProfileKeyDriveAddress, m_address);
    if (qvx_host::EthernetChannel* ethernet = Ethernet())
        WriteProfileInt(ProfileKeyNetwork, static_cast<int>(ethernet->GetAddress()));
    return true;
}
