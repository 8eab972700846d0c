#pragma once

// The arithmetic and the message text shared by the project rules: the
// conversion of a double to a 32-bit integer, the truncations the rules
// compare with, the presence tests of an id in the active layout, and the
// text of one rule group (its lines and the header put in front of them).

#include <cstdint>
#include <string>

#include "server/projectfiles/KdfProjectStore.h"

// A double truncated toward zero to an integer: in 64 bits, which is exact
// for every value a drive holds (and for its millionths); beyond that range
// it saturates, and NaN gives 0.
int64_t RuleInteger(double value);
// The same for an unsigned 32-bit integer: negative values give 0, values
// beyond 2^32 - 1 give 2^32 - 1.
uint32_t RuleUnsigned(double value);

// x truncated to millionths.
double TruncateMillionths(double x);
// x truncated to ten-thousandths.
double TruncateTenThousandths(double x);
// x + 0.0055 truncated to hundredths.
double RoundHundredths(double x);

// Whether the active layout gives `id` a data size (its block is found by
// bits 16 to 26 of the id); false for a missing block.
bool HasDataSize(IKdfProjectStore& store, uint32_t id);
// Whether the active layout gives `id` a drive address.
bool HasDriveIndex(IKdfProjectStore& store, uint32_t id);

// The message text of one rule group. Lines are appended as they come; when
// the group ends (Result), its header is put where the text ended on entry,
// in front of the group's own lines, if the group appended any.
class CRuleGroupText {
public:
    CRuleGroupText(std::string& text, const char* sectionName);

    // Appends one line formatted printf-style (at most 299 characters).
    void Line(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // 1 when the group appended nothing, 0 otherwise; inserts the header.
    int32_t Result();

private:
    std::string& text;
    std::string::size_type start;
    std::string header;
    bool done = false;
};
