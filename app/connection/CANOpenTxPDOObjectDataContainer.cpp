/*
 * Gives the base container its transmit side: a table of preset PDOs for BuildPreset, the
 * catalogues of objects that can be mapped or observed by events, and the PDO configuration of the
 * Transmit direction. The overrides keep no state of their own and leave the work to the base
 * class.
 */
#include "app/connection/CANOpenTxPDOObjectDataContainer.h"

void CCANOpenTxPDOObjectDataContainer::LoadPreset(int mode)
{
    // Built on the first call and shared by later ones, whatever the mode.
    static const std::vector<PresetPdo> kPresets = {
        {"TPDO 1", 2, 0x180, {StatusWordMappingID}, 7, false},
        {"TPDO 3", 4, 0x380, {StatusWordMappingID, ActualPositionMappingID}, 1, false},
        {"TPDO 4", 4, 0x380, {StatusWordMappingID, ActualVelocityMappingID}, 2, false},
        {"TPDO 5", 4, 0x380, {StatusWordMappingID, ActualCurrentMappingID}, 3, false},
        {"TPDO 21", 2, 0x380, {ActualPositionMappingID}, -1, false},
        {"TPDO 22", 2, 0x380, {ActualVelocityMappingID}, -1, false},
        {"TPDO 23", 2, 0x380, {ActualCurrentMappingID}, -1, false},
        {"TPDO 24", 2, 0x380, {PvtBufferPositionMappingID}, 7, false},
        {"TPDO 25", 2, 0x480, {DigitalInputValuesMappingID}, -1, false},
        {"TPDO 26", 4, 0x280, {}, -1, true},
    };
    BuildPreset(kPresets, mode);
}

void CCANOpenTxPDOObjectDataContainer::LoadCatalogues()
{
    LoadMappableObjects(TransmitMappable);
    LoadBitObservedObjects();
    LoadValueChangedObjects();
    LoadValueReachedObjects();
}

void CCANOpenTxPDOObjectDataContainer::LoadPdos()
{
    ReadPdoConfiguration(Transmit, true);
}
