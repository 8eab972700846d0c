#include "app/connection/EtherCatPDOObjectDataContainer.h"

void CEtherCatPDOObjectDataContainer::PreparePresets()
{
    m_presets = Presets();
}

const std::vector<int32_t>& CEtherCatPDOObjectDataContainer::PresetList(int mode) const
{
    static const std::vector<int32_t> kNone;
    return mode >= 0 && mode < kPresetCount ? m_presets[static_cast<std::size_t>(mode)] : kNone;
}

void CEtherCatPDOObjectDataContainer::LoadPreset(int mode)
{
    ResetPdos(1);
    CPDO* pdo = GetPdo(0);
    pdo->Configure(PdoName(), kPdoSizeInWords, false, true, true, false, 0, SyncAcyclic, 1);
    for (int32_t id : PresetList(mode)) {
        CPDOMappableObject* object = FindObject(id);
        // The catalogue's sizes come from the drive: an object that would
        // overfill the PDO is left out like one the drive does not offer.
        if (object && CanObjectFit(0, object))
            pdo->AddObject(0, object);
    }
}
