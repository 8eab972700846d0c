#include "app/connection/EtherCatTxPDOMappingPage.h"

#include "app/connection/EtherCatTxPDOObjectDataContainer.h"

IMPLEMENT_DYNCREATE(CEtherCatTxPDOMappingPage)

BEGIN_MESSAGE_MAP(CEtherCatTxPDOMappingPage, CEtherCatPDOMappingPage)
END_MESSAGE_MAP()

const std::vector<CEtherCatPDOMappingPage::Group>& CEtherCatTxPDOMappingPage::Groups() const
{
    static const std::vector<Group> groups = {
        {"Current", {ActualCurrentMappingID, DemandCurrentMappingID, TorqueSummationInputID, TorqueSummationOffsetID}},
        {"Velocity",
         {ActualVelocityMappingID, VelocityErrorMappingID, VelocityDemandMappingID, VelocitySummationInputID,
          VelocitySummationOffsetID}},
        {"Position",
         {ActualPositionMappingID, PositionErrorMappingID, PositionDemandMappingID, PositionSummationInputID,
          PositionSummationOffsetID, AuxiliaryEncoderCountID}},
        {"Voltage",
         {DCBusVoltageMappingID, AnalogInput1ValueMappingID, AnalogInput2ValueMappingID, AnalogInput3ValueMappingID,
          AnalogInput4ValueMappingID, AnalogInput5ValueMappingID, AnalogOutput1ValueMappingID,
          AnalogOutput2ValueMappingID}},
        {"Temperature", {ExternalThermalSenseValueMappingID, ThermistorResistanceMappingID}},
        {"Digital I/O", {DigitalInputValuesMappingID, UserBitsMappingID}},
        {"Drive Status",
         {StatusWordMappingID, ModesOfOperationDisplayMappingID, DriveBridgeStatusMappingID,
          DriveProtectionStatusMappingID, SystemProtectionStatusMappingID, DriveSystemStatus1MappingID,
          DriveSystemStatus2MappingID, DriveSystemStatus3MappingID, CaptureAMappingID, CaptureBMappingID,
          CaptureCMappingID, DriveBridgeStatusHistoryMappingID, DriveProtectionStatusHistoryMappingID,
          SystemProtectionStatusHistoryMappingID, DriveSystemStatus1HistoryMappingID,
          DriveSystemStatus2HistoryMappingID, DriveSystemStatus3HistoryMappingID}},
        {"Extend I/O",
         {NetworkDigitalInputValue0ID, NetworkDigitalInputValue1ID, NetworkDigitalInputValue2ID,
          NetworkDigitalInputValue3ID, NetworkAdcRawValue0ID, NetworkAdcRawValue1ID, NetworkAdcRawValue2ID,
          NetworkAdcRawValue3ID, NetworkAdcRawValue4ID, NetworkAdcRawValue5ID, NetworkAdcRawValue6ID,
          NetworkAdcRawValue7ID}},
    };
    return groups;
}

void CEtherCatTxPDOMappingPage::CreateTreeCategories()
{
    ShowTitle();
    CEtherCatPDOMappingPage::CreateTreeCategories();
}

void CEtherCatTxPDOMappingPage::CreateContainer()
{
    if (!m_container)
        m_container = std::make_unique<CEtherCatTxPDOObjectDataContainer>(Pellix(), nullptr);
}
