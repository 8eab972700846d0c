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

// The shunt configuration (0 to 3: bit 0 the internal regulator, bit 1 an
// external shunt) after a power board image has been taken into a project:
// derived again from the ratings and the header's external-shunt flag,
// which also decides bit 1, as a text project derives it when it is read,
// so that the project saves to a file that opens to the same value. A value
// outside 0 to 3 is said in `messages` (a text project refuses one).
void SettleShuntConfiguration(CPowerBoardValues& power, uint8_t externalShunt, std::string& messages);
