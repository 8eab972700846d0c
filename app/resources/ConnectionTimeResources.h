#pragma once
// The dialogs the connect flow shows around a connection: the please-wait
// window of a project read (346), the question after inconsistent drive data
// (481) and the choice between downloading and uploading the project (210),
// with the images of its two buttons (663 "Download", 662 "Upload").

#include "platform/ui/ResourceTable.h"

namespace kv_resources {

constexpr UINT IDD_READING_PROJECT = 346;

constexpr UINT IDD_DATA_INCONSISTENCY = 481;
constexpr int IDC_INCONSISTENCY_DISCONNECT = 2984;
constexpr int IDC_INCONSISTENCY_DOWNLOAD = 1027;
constexpr int IDC_INCONSISTENCY_DEFAULTS = 1028;

constexpr UINT IDD_SYNCHRONIZE_DATA = 210;
constexpr int IDC_SYNCHRONIZE_DOWNLOAD = 3383;
constexpr int IDC_SYNCHRONIZE_UPLOAD = 3384;
constexpr UINT IDB_SYNCHRONIZE_DOWNLOAD = 663;
constexpr UINT IDB_SYNCHRONIZE_UPLOAD = 662;

// Adds the templates and the images to the resource table once.
void EnsureConnectionTimeResources();

}  // namespace kv_resources
