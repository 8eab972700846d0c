/*
 * Gives the EtherCAT container base its transmit side: the catalogue of transmit objects, the
 * drive's transmit configuration and the object lists of the operating modes.
 */
#include "app/connection/EtherCatTxPDOObjectDataContainer.h"

void CEtherCatTxPDOObjectDataContainer::LoadCatalogues()
{
    // The EtherCAT firmware has no PDO events: no event catalogues.
    LoadMappableObjects(TransmitMappable);
}

void CEtherCatTxPDOObjectDataContainer::LoadPdos()
{
    ReadPdoConfiguration(Transmit, false);
}

const char* CEtherCatTxPDOObjectDataContainer::PdoName() const
{
    return "TPDO 1";
}

const CEtherCatPDOObjectDataContainer::PresetTable& CEtherCatTxPDOObjectDataContainer::Presets() const
{
    // The row index is the mode number, so the seven rows must keep this order. Rows 4 to 6 repeat
    // rows 1 to 3, because a cyclic mode returns the same values as the matching profile mode; a
    // change to one group does not reach the other. Every row opens with the status word and
    // closes with the digital inputs.
    static const PresetTable kPresets = {{
        // Drive Defaults
        {StatusWordMappingID, ActualPositionMappingID, ActualVelocityMappingID, ActualCurrentMappingID,
         DigitalInputValuesMappingID},
        // Profile Position, Profile Velocity, Profile Current
        {StatusWordMappingID, ActualPositionMappingID, DigitalInputValuesMappingID},
        {StatusWordMappingID, ActualVelocityMappingID, DigitalInputValuesMappingID},
        {StatusWordMappingID, ActualCurrentMappingID, DigitalInputValuesMappingID},
        // Synchronous Cyclic Position, Velocity, Current
        {StatusWordMappingID, ActualPositionMappingID, DigitalInputValuesMappingID},
        {StatusWordMappingID, ActualVelocityMappingID, DigitalInputValuesMappingID},
        {StatusWordMappingID, ActualCurrentMappingID, DigitalInputValuesMappingID},
    }};
    return kPresets;
}
