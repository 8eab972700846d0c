/*
 * Gives the shared PDO container its receive side: the preset table, the catalogue of receive
 * objects and the read of the receive PDOs. The work itself is done by the base methods called
 * here.
 */
#include "app/connection/CANOpenRxPDOObjectDataContainer.h"

void CCANOpenRxPDOObjectDataContainer::LoadPreset(int mode)
{
    // Built on the first call and then shared by later calls, so the rows must not depend on the
    // container or on mode.
    static const std::vector<PresetPdo> kPresets = {
        {"RPDO 1", 2, 0x200, {ControlWordMappingID}, 7, false},
        {"RPDO 2", 4, 0x300, {ControlWordMappingID, ModesOfOperationMappingID}, -1, false},
        {"RPDO 3", 4, 0x400, {ControlWordMappingID, TargetPositionMappingID}, 1, false},
        {"RPDO 4", 4, 0x400, {ControlWordMappingID, TargetVelocityMappingID}, 2, false},
        {"RPDO 5", 4, 0x400, {ControlWordMappingID, TargetCurrentMappingID}, 3, false},
        {"RPDO 21", 2, 0x400, {TargetPositionMappingID}, -1, false},
        {"RPDO 22", 2, 0x400, {TargetVelocityMappingID}, -1, false},
        {"RPDO 23", 2, 0x400, {TargetCurrentMappingID}, -1, false},
        {"RPDO 24", 4, 0x500, {PvtBufferMappingID}, 7, false},
    };
    BuildPreset(kPresets, mode);
}

void CCANOpenRxPDOObjectDataContainer::LoadCatalogues()
{
    LoadMappableObjects(ReceiveMappable);
}

void CCANOpenRxPDOObjectDataContainer::LoadPdos()
{
    ReadPdoConfiguration(Receive, true);
}
