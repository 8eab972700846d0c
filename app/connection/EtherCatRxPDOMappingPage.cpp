#include "app/connection/EtherCatRxPDOMappingPage.h"

#include "app/connection/EtherCatRxPDOObjectDataContainer.h"

IMPLEMENT_DYNCREATE(CEtherCatRxPDOMappingPage)

BEGIN_MESSAGE_MAP(CEtherCatRxPDOMappingPage, CEtherCatPDOMappingPage)
END_MESSAGE_MAP()

const std::vector<CEtherCatPDOMappingPage::Group>& CEtherCatRxPDOMappingPage::Groups() const
{
    static const std::vector<Group> groups = {
        {"Current", {TargetCurrentMappingID, CurrentOffsetMappingID}},
        {"Velocity", {TargetVelocityMappingID, VelocityOffsetMappingID}},
        {"Position", {TargetPositionMappingID}},
        {"Digital I/O", {UserBitsMappingID}},
        {"Drive Operation", {ControlWordMappingID, ModesOfOperationMappingID}},
        {"Extend I/O",
         {NetworkDigitalOutputValue0ID, NetworkDigitalOutputValue1ID, NetworkDigitalOutputValue2ID,
          NetworkDigitalOutputValue3ID, NetworkAnalogOutputValue0ID, NetworkAnalogOutputValue1ID,
          NetworkAnalogOutputValue2ID, NetworkAnalogOutputValue3ID}},
    };
    return groups;
}

void CEtherCatRxPDOMappingPage::CreateContainer()
{
    if (!m_container)
        m_container = std::make_unique<CEtherCatRxPDOObjectDataContainer>(Pellix(), nullptr);
}
