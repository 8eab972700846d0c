#pragma once
// How the drive takes a new active mode: what is written into its active
// mode selection request (serial index 0xD1) becomes its active mode status
// (0xD3) at once, the requested mode word and command source control as the
// status block's first two words; and the parameter sets chosen by the
// second control word of the amplifier enable block (bits 0, 1 and 2: gain,
// profiler and source-modifier set 1) show in the status block's fourth
// word, inverted, at bits 0, 2 and 4. A drive without the status block
// (before feature level 48) shows nothing.

namespace drivesim {

class DriveSimulator;

void FollowActiveModeSelection(DriveSimulator& drive);

}  // namespace drivesim
