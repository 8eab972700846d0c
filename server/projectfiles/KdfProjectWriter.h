#pragma once

// Writing the parameter store as a ".kdf" text project into a container.
// The session adds its own sections afterwards and saves the container
// (CProjectIniFile::Save), which reports whether the file was written.

#include <cstdint>

#include "server/projectfiles/KdfProjectStore.h"
#include "server/projectfiles/ProjectIniFile.h"
#include "server/projectfiles/ProjectResult.h"

// The whole project: banners, corrections, the header sections and every
// block's section (with the layouts of the project's version, the store's
// own layouts restored afterwards). With `checkForUpdate` not 0 the values
// are first migrated to the store's current version. Fails when the
// container refused a line.
ProjectResult SaveKdfProject(IKdfProjectStore& store, CProjectIniFile& file, int32_t checkForUpdate);

// The header sections: "Drive Configuration Parameters", "Additional Data"
// and "Firmware". False when the container refused a line.
bool WriteKdfProject(IKdfProjectStore& store, CProjectIniFile& file, int32_t checkForUpdate);

// Every block's own section. False when the container refused a line.
bool WriteKdfBlockSections(IKdfProjectStore& store, CProjectIniFile& file);
