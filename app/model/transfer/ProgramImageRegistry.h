#pragma once

namespace qvx_drive {
class IDataRequester;
class ProgramImage;
}  // namespace qvx_drive

namespace kv_drive {

// The map of every adapter's program image; it exists only while a motion
// program source exists (their constructor and destructor call these).
void CreateProgramImageMap();
// Deletes every image and the map.
void DestroyProgramImageMap();
bool HasProgramImageMap();

// Null without the map. An existing image is returned unchanged; otherwise
// one is made, stored and read from the drive: null when that read fails,
// but the image stays and the next request returns it.
qvx_drive::ProgramImage* GetProgramImage(qvx_drive::IDataRequester* adapter);
// Reads the program from the drive again; false without an image.
bool IsProgramImageValid(qvx_drive::IDataRequester* adapter);

}  // namespace kv_drive
