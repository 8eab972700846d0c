#pragma once
// The resources of the encoder wiring check's dialog (378).
// EnsureWiringCheckResources puts them into the resource table on first use.

#include "platform/ui/ResourceTable.h"

namespace kv_resources {

constexpr UINT IDD_WIRING_CHECK = 378;

const DlgTemplate& WiringCheckTemplate();
void EnsureWiringCheckResources();

}  // namespace kv_resources
