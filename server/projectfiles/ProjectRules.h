#pragma once

// The cross-parameter rules of a text project: the header consistency
// check, the project validation run after reading, and the corrections
// applied before writing. The rule tables have not been built yet: until
// they are, the checks append nothing (and answer 1) and the corrections
// change nothing.

#include <cstdint>
#include <string>

#include "server/projectfiles/KdfProjectStore.h"

// Compares the header's ratings and names with the power and control board
// blocks; appends one message per difference. 1 when it appended nothing.
int32_t ValidateDriveConfigurationSection(IKdfProjectStore& store, const KdfProjectHeader& header,
                                          std::string& messages);
// The value rules of a project just read. 1 when it appended nothing.
int32_t ValidateProject(IKdfProjectStore& store, std::string& messages);
// Applies the correction of every value rule that fails.
void CorrectProjectValues(IKdfProjectStore& store);
