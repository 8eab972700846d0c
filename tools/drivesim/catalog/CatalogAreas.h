#pragma once
// The table of each area of blocks, one function per area (each in its own
// file in this folder).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "tools/drivesim/BlockCatalog.h"

namespace drivesim {

// Current-loop values, commanded inputs, digital input masks, deadband,
// command profiler, power-up and analog outputs.
const std::vector<CatalogBlock>& InputAndCommandBlocks();

// Stored user parameters, signature, store and restore commands.
const std::vector<CatalogBlock>& UserParameterBlocks();

// Position and velocity loops, velocity readings and limits, waveform
// generator.
const std::vector<CatalogBlock>& LoopBlocks();

// Response time, event action, recovery time, time-out window and maximum
// recoveries of the drive events.
const std::vector<CatalogBlock>& EventHandlingBlocks();

// Digital output masks, analog input configuration, digital input and
// output states.
const std::vector<CatalogBlock>& OutputAndAnalogInputBlocks();

// Cam module, cam configuration and table, bi-quad filter, gearing, CAN
// time stamp, auxiliary encoder, voltage mode and summation node.
const std::vector<CatalogBlock>& CamAndAuxiliaryBlocks();

// Serial-line settings, control-loop configuration, active mode selection
// request and functionality table.
const std::vector<CatalogBlock>& ConfigurationBlocks();
// Where the control-loop configuration block (0xD0) of feature level
// `level` holds configuration code `code` (bytes from its start); none when
// that level has no such code.
std::optional<std::size_t> ControlLoopCodeOffset(std::uint32_t level, std::uint8_t code);

// Sets kept in non-volatile memory: encoder data, stored motor data, user
// units, set-up software data.
const std::vector<CatalogBlock>& StoredSetBlocks();

// Power bridge, feedback, internal, analog and temperature readings,
// voltage and temperature protection, status history and its reset words,
// program checksums and firmware programming mode.
const std::vector<CatalogBlock>& ReadingsAndStatusBlocks();

// Current loop control, and the commutation block of the oldest firmware.
const std::vector<CatalogBlock>& CommutationBlocks();

// Position, auxiliary input, homing, motor feedback, brake, access words,
// capture, PWM-and-direction input and programmable limit switches.
const std::vector<CatalogBlock>& PositionAndCaptureBlocks();
// The serial index of the access words; whether the drive holds the access
// value that opens it to a host.
inline constexpr std::uint16_t kAccessIndex = 0x07;
class DriveSimulator;
bool HoldsOpenAccess(const DriveSimulator& drive);

// Fault log counters, page selector and records; programmable status;
// status-history reset words; sine/cosine encoder readings; network I/O.
const std::vector<CatalogBlock>& FaultLogAndStatusBlocks();

// User memory pointers and window, motion-engine script area address and
// window, dynamic program, serial-encoder command and answer.
const std::vector<CatalogBlock>& StorageBlocks();

// PVT generator settings, point stream, status and quick status.
const std::vector<CatalogBlock>& PvtBlocks();

// Motion engine configuration, commands and status; jog settings.
const std::vector<CatalogBlock>& MotionEngineBlocks();

// The oscilloscope: trace set-up and trace.
const std::vector<CatalogBlock>& ScopeBlocks();

// The second port's settings and the CANopen protocol settings.
const std::vector<CatalogBlock>& NetworkBlocks();

}  // namespace drivesim
