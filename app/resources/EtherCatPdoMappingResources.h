#pragma once
// Dialog 583 of the EtherCAT PDO mapping pages. Its row images, button
// bitmaps and hover cursor are those of the CANopen pages
// (PdoMappingResources.h); RegisterEtherCatPdoMappingResources registers
// them too.

#include "app/resources/PdoMappingResources.h"

namespace kv_resources {

constexpr UINT IDD_ETHERCAT_PDO_MAPPING = 583;

const DlgTemplate& EtherCatPdoMappingTemplate();

void RegisterEtherCatPdoMappingResources();

}  // namespace kv_resources
