/*
 * Edits a motion-network channel through numbered integer fields and keeps its settings in the
 * profile. Open loads the profile into the channel, the field methods work on the channel
 * directly, and Apply writes the result to the drive and back to the profile. The node address is
 * kept in m_address and field 0 is left to the base class. Local or remote is not stored anywhere:
 * it is derived from the remote port, where -1 means local.
 */
#include "app/connection/SynqNetChannelEditor.h"

#include "app/framework/texts/ConnectionTexts.h"
#include "app/model/host/SynqNetChannel.h"
#include "app/model/transfer/IParamTransfer.h"

qvx_host::SynqNetChannel* SynqNetChannelEditor::SynqNet() const
{
    return dynamic_cast<qvx_host::SynqNetChannel*>(m_channel);
}

bool SynqNetChannelEditor::Open()
{
    ChannelEditor::Open();
    const int number = ProfileInt(ProfileKeyNumber, -1);
    qvx_host::SynqNetChannel* synqNet = SynqNet();
    // The controller number decides whether a profile exists: when it is absent or -1, the other
    // keys are ignored and the defaults apply.
    if (number == -1 || synqNet == nullptr) {
        Revert();
        return true;
    }
    synqNet->SetControllerNumber(number);
    // A missing port reads as -1, so such a profile opens as a local controller.
    synqNet->SetRemotePort(ProfileInt(ProfileKeyPort, -1));
    synqNet->SetRemoteAddress(ProfileInt(ProfileKeyAddress, -1));
    m_address = ProfileInt(ProfileKeyDriveAddress, 1);
    return true;
}

bool SynqNetChannelEditor::IsFieldEnabled(int field)
{
    return field == 0 || (field >= 3 && field <= 6);
}

bool SynqNetChannelEditor::GetInt(int field, int& value)
{
    qvx_host::SynqNetChannel* synqNet = SynqNet();
    // Without a motion-network channel, every field goes to the base class, not only the address.
    if (field == 0 || synqNet == nullptr)
        return ChannelEditor::GetInt(field, value);
    switch (field) {
    case 3:
        // Follows from the port alone: -1 gives 1 (local), any other port, 0 included, gives 0
        // (remote).
        value = synqNet->GetRemotePort() == -1 ? 1 : 0;
        return true;
    case 4:
        value = synqNet->GetControllerNumber();
        return true;
    case 5:
        value = synqNet->GetRemotePort();
        return true;
    case 6:
        value = synqNet->GetRemoteAddress();
        return true;
    default:
        return false;
    }
}

bool SynqNetChannelEditor::SetInt(int field, int value)
{
    qvx_host::SynqNetChannel* synqNet = SynqNet();
    if (field == 0 || synqNet == nullptr)
        return ChannelEditor::SetInt(field, value);
    switch (field) {
    case 3: {
        // Port and address change together. Setting 0 makes both 0, so that GetInt(3) then answers
        // remote; setting 1 makes both -1 and drops what was entered. The mode must therefore be
        // set before the port and address.
        const int remote = value == 1 ? -1 : 0;
        synqNet->SetRemotePort(remote);
        synqNet->SetRemoteAddress(remote);
        return true;
    }
    case 4:
        synqNet->SetControllerNumber(value);
        return true;
    case 5:
        synqNet->SetRemotePort(value);
        return true;
    case 6:
        synqNet->SetRemoteAddress(value);
        return true;
    default:
        return false;
    }
}

bool SynqNetChannelEditor::Revert()
{
    m_address = 0;
    // Without such a channel only the node address is reset.
    if (qvx_host::SynqNetChannel* synqNet = SynqNet()) {
        synqNet->SetControllerNumber(0);
        synqNet->SetRemotePort(-1);
        synqNet->SetRemoteAddress(-1);
    }
    return true;
}

bool SynqNetChannelEditor::ReadFromDrive()
{
    if (m_params == nullptr)
        return false;
    // Read into a copy, so that m_address keeps its value when the read fails.
    int address = m_address;
    if (m_params->GetParameterValueInt(kRs232AddressCode, address))
        m_address = address;
    return true;
}

bool SynqNetChannelEditor::Apply()
{
    if (m_params != nullptr)
        m_params->SetParameterValueInt(kRs232AddressCode, m_address);
    WriteProfileInt(ProfileKeyDriveAddress, m_address);
    if (qvx_host::SynqNetChannel* synqNet = SynqNet()) {
        WriteProfileInt(ProfileKeyNumber, synqNet->GetControllerNumber());
        // Written as it is, -1 included, so that the next Open gets the same mode back.
        WriteProfileInt(ProfileKeyPort, synqNet->GetRemotePort());
        WriteProfileInt(ProfileKeyAddress, synqNet->GetRemoteAddress());
    }
    return true;
}
