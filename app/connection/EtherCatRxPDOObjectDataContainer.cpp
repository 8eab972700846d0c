/*
 * Gives the EtherCAT container base its receive side: the catalogue of receive objects, the
 * drive's receive configuration and the object lists of the operating modes.
 */
#include "app/connection/EtherCatRxPDOObjectDataContainer.h"

void CEtherCatRxPDOObjectDataContainer::LoadCatalogues()
{
    LoadMappableObjects(ReceiveMappable);
}

void CEtherCatRxPDOObjectDataContainer::LoadPdos()
{
    ReadPdoConfiguration(Receive, false);
}

const char* CEtherCatRxPDOObjectDataContainer::PdoName() const
{
    return "RPDO 1";
}

const CEtherCatPDOObjectDataContainer::PresetTable& CEtherCatRxPDOObjectDataContainer::Presets() const
{
    // The row index is the mode number, so moving a row changes which mode gets it: 0 holds the
    // defaults, 1 to 3 the profile modes, 4 to 6 the cyclic ones. Every row opens with the control
    // word and closes with the user bits. Rows 4 and 5 carry both offsets, row 6 only the current
    // offset.
    static const PresetTable kPresets = {{
        // Drive Defaults
        {ControlWordMappingID, TargetPositionMappingID, TargetVelocityMappingID, TargetCurrentMappingID,
         UserBitsMappingID},
        // Profile Position, Profile Velocity, Profile Current
        {ControlWordMappingID, TargetPositionMappingID, UserBitsMappingID},
        {ControlWordMappingID, TargetVelocityMappingID, UserBitsMappingID},
        {ControlWordMappingID, TargetCurrentMappingID, UserBitsMappingID},
        // Synchronous Cyclic Position, Velocity, Current
        {ControlWordMappingID, TargetPositionMappingID, CurrentOffsetMappingID, VelocityOffsetMappingID,
         UserBitsMappingID},
        {ControlWordMappingID, TargetVelocityMappingID, CurrentOffsetMappingID, VelocityOffsetMappingID,
         UserBitsMappingID},
        {ControlWordMappingID, TargetCurrentMappingID, CurrentOffsetMappingID, UserBitsMappingID},
    }};
    return kPresets;
}
