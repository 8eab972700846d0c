#pragma once
// The resources of the auto-commutation travel check (dialog 333).
// EnsureAutoCommTravelResources puts them into the resource table on first use.

#include "platform/ui/ResourceTable.h"

namespace kv_resources {

constexpr UINT IDD_AUTOCOMM_TRAVEL = 333;

const DlgTemplate& AutoCommTravelTemplate();
void EnsureAutoCommTravelResources();

}  // namespace kv_resources
