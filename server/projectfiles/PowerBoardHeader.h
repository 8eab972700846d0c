#pragma once

// The power-board part of a project's header, in both directions.

#include <string>

#include "server/blocks/PowerBoardValues.h"
#include "server/projectfiles/KdfProjectStore.h"

// The ten ratings of a header from the power board's values (names and the
// shunt flag are left empty).
KdfProjectHeader PowerBoardRatings(const CPowerBoardValues& power);

// A header's ratings, external-shunt flag and power-board name into the
// power board, which then derives its shunt configuration and scale
// factors from them (a rating of 0 keeps the factors it divides).
void TakePowerBoardHeader(CPowerBoardValues& power, const KdfProjectHeader& header);

// A shunt configuration outside 0 to 3 (bit 0 the internal regulator, bit 1
// an external shunt) that a power board image brought into a project is
// derived again from the header's external-shunt flag and the ratings, and
// said in `messages`; a text project refuses such a value when it is read.
void KeepShuntConfigurationInRange(CPowerBoardValues& power, uint8_t externalShunt, std::string& messages);
