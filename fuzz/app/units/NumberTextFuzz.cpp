// Number and unit texts as a user types them or a drive names them: a
// number that reads writes back to a text that reads to the same value,
// and unit names are looked up without a fault.

#include <cmath>
#include <string>

#include "app/units/NumberFormatter.h"
#include "app/units/NumberText.h"
#include "app/units/UnitDefinitions.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool defined = (DefineUnits(), true);
    (void)defined;
    const std::uint8_t selector = size > 0 ? data[0] : 0;
    const std::string whole(reinterpret_cast<const char*>(data) + (size > 0 ? 1 : 0), size > 0 ? size - 1 : 0);

    double value = 0;
    if (ParseDecimal(whole, value)) {
        FUZZ_CHECK(std::isfinite(value));
        double again = 0;
        FUZZ_CHECK(ParseDecimal(FormatDouble(value, 17), again) && again == value);
    }
    if (ParseDouble(whole, value))
        FUZZ_CHECK(std::isfinite(value));
    std::int32_t signedValue = 0;
    if (ParseInt32(whole, signedValue)) {
        std::int32_t again = 0;
        FUZZ_CHECK(ParseInt32(FormatInt(signedValue), again) && again == signedValue);
    }
    std::uint32_t unsignedValue = 0;
    if (ParseUInt32(whole, unsignedValue)) {
        std::uint32_t again = 0;
        FUZZ_CHECK(ParseUInt32(FormatUInt(unsignedValue), again) && again == unsignedValue);
    }

    // What a pane shows after reading a typed number reads to itself.
    const int kind = selector % 8;
    std::string shown = whole;
    double read = 0;
    if (NumberFormatter::Instance().ParseNumber(kind, shown, read)) {
        std::string again = shown;
        double reread = 0;
        FUZZ_CHECK(NumberFormatter::Instance().ParseNumber(kind, again, reread));
        FUZZ_CHECK(again == shown);
    }

    std::string trimmed = whole;
    TrimTrailingZeros(trimmed);
    trimmed = whole;
    TrimExponentZeros(trimmed);
    FUZZ_CHECK(trimmed.size() <= whole.size());

    const int dimension = selector % 24;
    const int unit = LookupUnitId(whole, dimension);
    if (unit != -1)
        FUZZ_CHECK(LookupUnitId(" " + whole + "\t", dimension) == unit);
    return 0;
}
