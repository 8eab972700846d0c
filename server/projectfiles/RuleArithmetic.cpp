/*
 * Supplies the truncations, presence tests and message assembly that the rule groups share. Both
 * truncating helpers and the rounding go through RuleInteger, so they inherit its saturation and
 * its 0 for NaN. A CRuleGroupText notes the text length on entry, Line appends behind that point,
 * and Result must come last because it decides by comparing lengths.
 */
#include "server/projectfiles/RuleArithmetic.h"

#include <cstdarg>
#include <cstdio>

#include "server/params/RealToInteger.h"

int64_t RuleInteger(double value)
{
    return TruncateToInt64(value);
}

uint32_t RuleUnsigned(double value)
{
    return static_cast<uint32_t>(TruncateToInt64(value, 0, UINT32_MAX));
}

double TruncateMillionths(double x)
{
    return static_cast<double>(RuleInteger(x * 1000000.0)) / 1000000.0;
}

double TruncateTenThousandths(double x)
{
    return static_cast<double>(RuleInteger(x * 10000.0)) / 10000.0;
}

double RoundHundredths(double x)
{
    // 7.225 becomes 723.05 and gives 7.23, while 7.224 becomes 722.95 and gives 7.22.
    return static_cast<double>(RuleInteger((x + 0.0055) * 100.0)) / 100.0;
}

namespace {
namespace rule_arithmetic {

CParameterData* BlockOfId(IKdfProjectStore& store, uint32_t id)
{
    // Id 0x1B0000 selects slot 0x1B; the mask drops bits 27 and up.
    return store.BlockAt((id >> 16) & 0x7FF);
}

}  // namespace rule_arithmetic
}  // namespace

bool HasDataSize(IKdfProjectStore& store, uint32_t id)
{
    const CParameterData* block = rule_arithmetic::BlockOfId(store, id);
    return block != nullptr && block->GetDataSize(id) != 0;
}

bool HasDriveIndex(IKdfProjectStore& store, uint32_t id)
{
    const CParameterData* block = rule_arithmetic::BlockOfId(store, id);
    return block != nullptr && block->GetRequestInfo(id, true).address != 0;
}

CRuleGroupText::CRuleGroupText(std::string& text_, const char* sectionName)
    : text(text_),
      start(text_.size()),
      header(std::string("\n[") + sectionName + "]\n")
{
}

void CRuleGroupText::Line(const char* format, ...)
{
    char line[300];
    va_list arguments;
    va_start(arguments, format);
    const int written = std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    if (written > 0)
        text += line;
}

int32_t CRuleGroupText::Result()
{
    if (text.size() == start)
        return 1;
    if (!done) {
        // start stays valid, since lines are appended behind it; done keeps a second call from
        // inserting another header.
        text.insert(start, header);
        done = true;
    }
    return 0;
}
