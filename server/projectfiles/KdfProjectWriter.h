#pragma once

// Writing the parameter store as a ".kdf" text project into a container.
// The session adds its own sections afterwards and saves the container
// (CProjectIniFile::Save), which reports whether the file was written.

#include <cstdint>

#include "server/projectfiles/KdfProjectStore.h"
#include "server/projectfiles/ProjectIniFile.h"
#include "server/projectfiles/ProjectResult.h"

// The whole project: banners, corrections, the project's version (with
// `checkForUpdate` not 0 the values are first migrated to the store's
// current version), then the header sections and every block's section
// written from a copy of the store taken together with the corrections
// (CloneAfter), so that the file holds the image that was corrected and the
// store's own layouts never change for a save. Fails when the container refused a
// line, or when the project's version names no firmware the store knows
// (such a file would not open again).
ProjectResult SaveKdfProject(IKdfProjectStore& store, CProjectIniFile& file, int32_t checkForUpdate);

// The version text a project is saved with, set as the store's project
// version: the project's own in upper case, else the store's current one,
// else the newest the store knows. With `checkForUpdate` not 0 the values
// are migrated from it to the current version, which then becomes the
// project's.
std::string TakeProjectVersion(IKdfProjectStore& store, int32_t checkForUpdate);

// The header sections: "Drive Configuration Parameters" (with the store's
// project version text), "Additional Data" and "Firmware". False when the
// container refused a line.
bool WriteKdfProject(IKdfProjectStore& store, CProjectIniFile& file);

// Every block's own section with the layouts of the project's version,
// which stay applied: the store is the save's copy. False when the
// container refused a line or the version names no known firmware (a
// message says which).
bool WriteKdfBlockSections(IKdfProjectStore& store, CProjectIniFile& file, std::string& messages);
