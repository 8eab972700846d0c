#pragma once
// The resources of the auto-commutation progress dialog (302).
// EnsureAutoCommResources puts them into the resource table on first use.

#include "platform/ui/ResourceTable.h"

namespace kv_resources {

constexpr UINT IDD_AUTOCOMM_PROGRESS = 302;
constexpr int IDC_AUTOCOMM_PROGRESS = 1984;

const DlgTemplate& AutoCommProgressTemplate();
void EnsureAutoCommResources();

}  // namespace kv_resources
