#pragma once

// The process-wide cache of the commutation feedback choice and the hall
// table of the connected drive: a namespace of free functions over the
// statics of its source file, so there is one per process. User-interface
// thread only; no locking.
//
// The first access loads the cache from the server's cached values; setters
// change only the cache until a write runs. A failure while loading leaves
// the cache unloaded (and its values as they were), so the next access reads
// again. Server failures raise _com_error and are not caught here.

#include <string>

namespace CommutationCache {

// Clears the loaded flag: the next access reads the server again.
void Reset();
// Reads the feedback device, the eight hall angles and the valid-state mask
// unless already loaded.
void Load();

bool IsEncoderUsed();
bool IsHallSensorUsed();
void SetEncoderUsed(bool used);
void SetHallSensorUsed(bool used);

// Stores the feedback device (2 for the halls plus 1 for the encoder) and
// writes the second stored motor block without merging.
void WriteFeedbackDevice();
// Stores the eight cached angles and the mask and writes the current-loop
// control block.
void WriteHallTable();
// Puts the 60- or 120-degree table into the cache; writes it when asked.
void SetHallTable60(bool write);
void SetHallTable120(bool write);
// Every state valid; with `clear` also the angles 0 and the hall phasing
// "0"; writes the table when asked.
void ClearHallTable(bool clear, bool write);

}  // namespace CommutationCache

// Sets Motor_Commutation_Type from a motor type text (exact names; any other
// text is 0) and writes its block.
void WriteMotorCommutationType(const std::string& motorType);
// Stores the hall phasing text and writes that parameter alone.
void WriteMotorHallPhasing(const std::string& text);
