// Text entries of a block in a project file: each keyed field as one line of
// its section, the character checks and validation rules of the text read
// back, and the corrections a value gets before it is written.

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "server/params/ParameterData.h"
#include "server/params/ProjectTextFile.h"
#include "server/params/ProjectValueText.h"
#include "server/params/TextUtilities.h"

namespace {

// A section name that stands for "no section" in some layouts.
constexpr std::string_view kNoSection = "NO SECTION FOUND";
// The longest text a text member holds unless its rule says otherwise.
constexpr std::size_t kTextLimit = 32;

// Compares with the six ASCII blanks directly, so the result depends neither on the locale nor on
// the sign of char, unlike std::isspace.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// ---- Numbers as the reader takes them: leading blanks, a sign, the digits
// up to the first other character; no number reads as 0. ----

int64_t SaturatedSigned(const LeadingInteger& n, int64_t lowest, int64_t highest)
{
    // Negating `lowest` itself would overflow, so its magnitude is built as -(lowest + 1) plus 1
    // in unsigned arithmetic: for INT64_MIN that is INT64_MAX + 1 = 2^63. A magnitude that large
    // returns `lowest`, and any smaller one can be negated without overflow.
    if (n.negative)
        return n.magnitude >= static_cast<uint64_t>(-(lowest + 1)) + 1 ? lowest : -static_cast<int64_t>(n.magnitude);
    return n.magnitude > static_cast<uint64_t>(highest) ? highest : static_cast<int64_t>(n.magnitude);
}

int32_t ParseSigned32(std::string_view t)
{
    return ReadLeadingInt32(t);
}

// All 64 bits of a decimal: a negative one as its two's complement, a
// positive one up to the largest unsigned 64-bit value (so every value the
// writer puts out reads back).
uint64_t ParseBits64(std::string_view t)
{
    const LeadingInteger n = ScanLeadingInteger(t);
    // A negative number is first limited to INT64_MIN and then reinterpreted as unsigned, so "-1"
    // becomes 0xFFFFFFFFFFFFFFFF.
    return n.negative ? static_cast<uint64_t>(SaturatedSigned(n, INT64_MIN, INT64_MAX)) : n.magnitude;
}

// An unsigned decimal; a leading minus gives the 32-bit two's complement.
uint32_t ParseUnsigned32(std::string_view t)
{
    const LeadingInteger n = ScanLeadingInteger(t);
    // This test comes before the sign is looked at, so an oversized number gives UINT32_MAX with
    // or without a minus.
    if (n.magnitude > UINT32_MAX)
        return UINT32_MAX;
    const uint32_t m = static_cast<uint32_t>(n.magnitude);
    // Unsigned subtraction wraps by definition: "-1" gives 4294967295.
    return n.negative ? 0u - m : m;
}

// Length of the decimal number (sign, digits, fraction, exponent) at the
// start of `t`; 0 when there is none.
std::size_t DecimalLength(std::string_view t)
{
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '-' || t[i] == '+'))
        ++i;
    // Digits on both sides of the point are counted together, so ".5" and "5." are numbers while
    // "-" and "." are not.
    std::size_t digits = 0;
    for (; i < t.size() && IsDigit(t[i]); ++i)
        ++digits;
    if (i < t.size() && t[i] == '.')
        for (++i; i < t.size() && IsDigit(t[i]); ++i)
            ++digits;
    if (digits == 0)
        return 0;
    // The exponent belongs to the number only if at least one digit follows the letter and its
    // optional sign. "1.5e-3" has length 6, but "1.5e" has length 3 and leaves the letter to the
    // caller.
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < t.size() && (t[j] == '-' || t[j] == '+'))
            ++j;
        if (j < t.size() && IsDigit(t[j])) {
            while (j < t.size() && IsDigit(t[j]))
                ++j;
            i = j;
        }
    }
    return i;
}

// Expects text already measured by DecimalLength, because strtod_l on its own would also take
// hexadecimal, "inf" and "nan". A number too large for a double comes back as infinity, which
// IsWholeNumber refuses.
double ParseDecimal(std::string_view number)
{
    // Created once and kept for the life of the process. The fixed "C" locale makes '.' the
    // decimal point whatever locale the process runs in.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    // A string_view need not end in a null character, which strtod_l relies on to stop, hence the
    // copy.
    const std::string copy(number);
    return strtod_l(copy.c_str(), nullptr, c);
}

// Skips leading blanks and converts the longest number that follows: " 2.5mm" gives 2.5, and text
// without a number gives 0.0.
double ParseDouble(std::string_view t)
{
    std::size_t i = 0;
    while (i < t.size() && IsSpace(t[i]))
        ++i;
    t.remove_prefix(i);
    const std::size_t n = DecimalLength(t);
    return n == 0 ? 0.0 : ParseDecimal(t.substr(0, n));
}

// ---- Member types ----

bool IsSigned32Type(uint32_t type)
{
    // CorrectAndFormat repeats this group and the three below as case labels, so a type added to
    // one place has to be added to the other.
    return type == 0 || type == 2 || type == 18;
}

bool IsUnsigned32Type(uint32_t type)
{
    return type == 1 || type == 3 || type == 9 || type == 17;
}

bool IsSigned64Type(uint32_t type)
{
    return type == 10 || type == 20;
}

bool IsUnsigned64Type(uint32_t type)
{
    return type == 11 || type == 21;
}

bool IsReal(uint32_t type)
{
    return type == wire::kFloat || type == wire::kDouble;
}

// A minimum of all ones in the low four bytes of an unsigned 32-bit rule
// stands for -1.
bool MinimumIsMinusOne(const ParameterBinding& b)
{
    return b.minimum.AsUint32() == UINT32_MAX;
}

// The factor by which a double of the unit class is compared with its
// rule; 1 for classes without one, and for a factor that cannot divide.
double UnitFactor(uint32_t unitClass, const UnitScalingTable& units)
{
    if (unitClass != 0 && unitClass != 15 && unitClass != 16)
        return 1.0;
    const double f = units.FactorA(unitClass);
    // RangeOfDouble and CorrectDouble both divide by the factor, so zero, infinity and NaN are
    // replaced by 1 here.
    return std::isfinite(f) && f != 0.0 ? f : 1.0;
}

// The range test of a double as the reader applies it: classes 15 and 16
// multiply the value, class 0 divides the bounds.
struct DoubleRange {
    // Both bounds are in the unit of value times `factor`, not necessarily in the member's own
    // unit.
    double low;
    double high;
    double factor;  // applied to the value
};

// With a factor of 1000 and a rule of 0 to 5000, class 15 keeps the bounds and multiplies the
// value, so 6 is compared as 6000 and fails. Class 0 turns the bounds into 0 to 5 and compares 6
// as it is. The classes in between get a factor of 1.
DoubleRange RangeOfDouble(const ParameterBinding& b, const UnitScalingTable& units)
{
    const double f = UnitFactor(b.unitClass, units);
    DoubleRange r{b.minimum.AsDouble(), b.maximum.AsDouble(), 1.0};
    if (b.unitClass == 0) {
        r.low /= f;
        r.high /= f;
    } else {
        r.factor = f;
    }
    return r;
}

bool DoubleInRange(double v, const DoubleRange& r)
{
    const double x = v * r.factor;
    // Written as negated comparisons, so a NaN counts as in range. CorrectDouble therefore
    // replaces NaN before it gets here.
    return !(r.low > x) && !(x > r.high);
}

// `read` decodes a rule cell as the member's type, so that both sides compare with the same width
// and sign. A range moves the value to the nearer bound: 12 under 0 to 10 becomes 10. An accept
// list replaces an unlisted value by its first entry: 3 under {1, 2, 4} becomes 1. Under the other
// rules, and under an empty accept list, the value stays as it is.
template <class T, class Read>
T CorrectInteger(T v, const ParameterBinding& b, Read read)
{
    if (b.validation == check::kRange) {
        const T low = read(b.minimum);
        const T high = read(b.maximum);
        if (v < low)
            return low;
        if (v > high)
            return high;
    } else if (b.validation == check::kAccept && !b.listValues.empty()) {
        for (const ValueCell& cell : b.listValues)
            if (read(cell) == v)
                return v;
        return read(b.listValues.front());
    }
    return v;
}

uint32_t CorrectUnsigned32(uint32_t v, const ParameterBinding& b)
{
    // Read as unsigned, a minimum of 4294967295 would shut out every smaller value, so this case
    // has to be taken before the general one.
    if (b.validation == check::kRange && MinimumIsMinusOne(b)) {
        // Compared as signed from -1 to the maximum, as the reader does.
        const int32_t s = static_cast<int32_t>(v);
        const int32_t high = b.maximum.AsInt32();
        // With a maximum of 100, the stored 4294967295 is -1 and stays, 4294967294 is -2 and is
        // raised to 4294967295, and 150 is lowered to 100.
        return s < -1 ? UINT32_MAX : s > high ? b.maximum.AsUint32() : v;
    }
    return CorrectInteger(v, b, [](const ValueCell& c) { return c.AsUint32(); });
}

float CorrectFloat(float v, const ParameterBinding& b)
{
    // The reader takes finite numbers only, so NaN and infinity are replaced first. The substitute
    // then goes through the range like any other value: a NaN under a range of 5 to 10 becomes 1
    // and then 5.
    const bool nan = std::isnan(v);
    if (nan)
        v = 1.0f;
    else if (std::isinf(v))
        v = std::copysign(FLT_MAX, v);
    if (b.validation == check::kRange) {
        const float low = b.minimum.AsFloat();
        const float high = b.maximum.AsFloat();
        if (low > v)
            v = low;
        else if (v > high)
            v = high;
    } else if (b.validation == check::kAccept && !b.listValues.empty()) {
        bool listed = false;
        // A value that was NaN takes the first list entry even if its substitute 1 is listed.
        // `nan` is remembered from before the replacement for this purpose.
        for (const ValueCell& cell : b.listValues)
            listed = listed || (!nan && cell.AsFloat() == v);
        if (!listed)
            v = b.listValues.front().AsFloat();
    }
    return v;
}

double CorrectDouble(double v, const ParameterBinding& b, const UnitScalingTable& units)
{
    // As in CorrectFloat, values the reader could not take are replaced before the rule is
    // applied.
    const bool nan = std::isnan(v);
    if (nan)
        v = 1.0;
    else if (std::isinf(v))
        v = std::copysign(DBL_MAX, v);
    if (b.validation == check::kRange) {
        const DoubleRange r = RangeOfDouble(b, units);
        if (!DoubleInRange(v, r)) {
            // The nearer bound in the member's own unit; a step or two
            // inwards when rounding leaves it just outside.
            const bool below = r.low > v * r.factor;
            // The bounds are in the compared unit, so dividing by the factor returns to the
            // member's unit: a high bound of 5000 with a factor of 1000 gives 5.
            const double bound = below ? r.low / r.factor : r.high / r.factor;
            const double inwards =
                below ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity();
            v = bound;
            // Dividing by the factor and multiplying again can miss the bound by a rounding step.
            // nextafter moves the value to the adjacent double towards the inside of the range,
            // and the limit of four steps keeps the loop finite.
            for (int step = 0; step < 4 && !DoubleInRange(v, r); ++step)
                v = std::nextafter(v, inwards);
        }
    } else if (b.validation == check::kAccept && !b.listValues.empty()) {
        bool listed = false;
        for (const ValueCell& cell : b.listValues)
            listed = listed || (!nan && cell.AsDouble() == v);
        if (!listed)
            v = b.listValues.front().AsDouble();
    }
    return v;
}

// to_chars ignores the locale and, in general form, drops trailing zeros and switches to an
// exponent for very large or small values. That exponent has a sign, as in "1e+20", which is the
// form CheckValueCharacters lets through. The buffer has ample room for the 15 and 20 digits asked
// for in this file; the result code is not looked at, so a much larger precision needs a larger
// buffer.
std::string RealText(double v, int significantDigits)
{
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, significantDigits);
    return std::string(buffer, r.ptr);
}

template <class T>
std::string IntegerText(T v)
{
    // The longest 64-bit decimal, sign included, has 20 characters, so the conversion cannot run
    // out of room.
    char buffer[32];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, r.ptr);
}

// The longest text a text member may hold under its rule.
std::size_t TextLimit(const ParameterBinding& b)
{
    // The limit counts bytes, not characters of a multibyte encoding. The reader refuses a longer
    // text and the writer cuts it to the same limit.
    return b.validation == check::kLength ? b.maximum.AsUint32() : kTextLimit;
}

// Accepts a match only at the start of a line, so that "B was not found." is not taken as present
// inside "AB was not found.".
bool HasLine(const std::string& messages, const std::string& line)
{
    for (std::size_t at = messages.find(line); at != std::string::npos; at = messages.find(line, at + 1))
        if (at == 0 || messages[at - 1] == '\n')
            return true;
    return false;
}

// ---- Validation per group of member types ----

bool Fail(std::string& messages, const std::string& message)
{
    messages += message;
    return false;
}

// Kinds 3 and 4: the value against the list, each cell read by `read`; a
// rejected value is shown by `shown` (a cell) in `rejectFormat`.
template <class T, class Read, class Shown>
bool CheckList(const ParameterBinding& b, T v, Read read, const char* rejectFormat, Shown shown, std::string& messages)
{
    // Stays null if no cell equals the value, and otherwise holds the first one that does. Rules
    // other than accept and reject fall through to true, which is why the validators can end in
    // this call whatever the rule is.
    const ValueCell* match = nullptr;
    for (const ValueCell& cell : b.listValues)
        if (match == nullptr && read(cell) == v)
            match = &cell;
    if (b.validation == check::kAccept && match == nullptr)
        return Fail(messages, "Not an accepted value.\n");
    if (b.validation == check::kReject && match != nullptr) {
        std::string m;
        FormatText(m, rejectFormat, shown(*match));
        return Fail(messages, m);
    }
    return true;
}

// Kind 2: the value AND the mask in `maximum`, shown in `format`.
template <class Unsigned>
bool CheckMask(Unsigned v, Unsigned mask, const char* format, std::string& messages)
{
    // One shared bit is enough to refuse the value, and the message shows just the offending bits:
    // 6 against a mask of 4 reports 0x4.
    if ((v & mask) == 0)
        return true;
    std::string m;
    FormatText(m, format, v & mask);
    return Fail(messages, m);
}

// Always returns false, so it can stand after `||` behind a range test and run only when that test
// fails. The bounds must have the types that the specifiers in `format` call for.
template <class... Bounds>
bool OutOfRange(std::string& messages, const char* format, Bounds... bounds)
{
    std::string m;
    FormatText(m, format, bounds...);
    return Fail(messages, m);
}

// A range and a mask are settled here; a list, or a rule that does not concern integers, goes on
// to CheckList. `read` serves both to compare the cells and to show the matching one.
bool ValidateSigned32(const ParameterBinding& b, int32_t v, std::string& messages)
{
    if (b.validation == check::kRange)
        return (v >= b.minimum.AsInt32() && v <= b.maximum.AsInt32()) ||
               OutOfRange(messages, "Out of range(%d - %d).\n", b.minimum.AsInt32(), b.maximum.AsInt32());
    if (b.validation == check::kMask)
        return CheckMask(static_cast<uint32_t>(v), b.maximum.AsUint32(), "Matched invalid bitfields, 0x%x\n", messages);
    const auto read = [](const ValueCell& c) { return c.AsInt32(); };
    return CheckList(b, v, read, "Matched invalid value, %d.\n", read, messages);
}

bool ValidateUnsigned32(const ParameterBinding& b, uint32_t v, std::string& messages)
{
    // Has to come before the plain range test, which would compare with 4294967295 as the minimum.
    // The message shows that minimum as -1.
    if (b.validation == check::kRange && MinimumIsMinusOne(b)) {
        const int32_t s = static_cast<int32_t>(v);
        return (s >= -1 && s <= b.maximum.AsInt32()) ||
               OutOfRange(messages, "Out of range(%d - %u).\n", -1, b.maximum.AsUint32());
    }
    if (b.validation == check::kRange)
        return (v >= b.minimum.AsUint32() && v <= b.maximum.AsUint32()) ||
               OutOfRange(messages, "Out of range(%u - %u).\n", b.minimum.AsUint32(), b.maximum.AsUint32());
    if (b.validation == check::kMask)
        return CheckMask(v, b.maximum.AsUint32(), "Matched invalid bitfields, 0x%x.\n", messages);
    const auto read = [](const ValueCell& c) { return c.AsUint32(); };
    return CheckList(b, v, read, "Matched invalid value, %u.\n", read, messages);
}

bool ValidateSigned64(const ParameterBinding& b, int64_t v, std::string& messages)
{
    if (b.validation == check::kRange)
        return (v >= b.minimum.AsInt64() && v <= b.maximum.AsInt64()) ||
               OutOfRange(messages, "Out of range(%d - %d).\n", b.minimum.AsInt32(), b.maximum.AsInt32());
    if (b.validation == check::kMask)
        return CheckMask(static_cast<uint64_t>(v), b.maximum.AsUint64(), "Matched invalid bitfields, 0x%llx\n",
                         messages);
    const auto read = [](const ValueCell& c) { return c.AsInt64(); };
    return CheckList(b, v, read, "Matched invalid value, %lld.\n", read, messages);
}

bool ValidateUnsigned64(const ParameterBinding& b, uint64_t v, std::string& messages)
{
    if (b.validation == check::kRange) {
        if (v >= b.minimum.AsUint64() && v <= b.maximum.AsUint64())
            return true;
        const int64_t s = static_cast<int64_t>(v);
        if (s < b.minimum.AsInt64() || s > b.maximum.AsInt64())
            return OutOfRange(messages, "Out of range(%d - %u).\n", b.minimum.AsInt32(), b.maximum.AsUint32());
        return b.minimum.AsUint64() == UINT32_MAX ||
               OutOfRange(messages, "Out of range(%u - %u).\n", b.minimum.AsUint32(), b.maximum.AsUint32());
    }
    if (b.validation == check::kMask)
        return CheckMask(v, b.maximum.AsUint64(), "Matched invalid bitfields, 0x%llx.\n", messages);
    return CheckList(
        b, v, [](const ValueCell& c) { return c.AsUint64(); }, "Matched invalid value, %u.\n",
        [](const ValueCell& c) { return c.AsUint32(); }, messages);
}

// Fails only when a bound is provably exceeded, in the same negated form as DoubleInRange. There
// is no mask test for real numbers.
bool ValidateFloat(const ParameterBinding& b, float v, std::string& messages)
{
    if (b.validation == check::kRange)
        return !(b.minimum.AsFloat() > v || v > b.maximum.AsFloat()) ||
               OutOfRange(messages, "Out of range(%g - %g).\n", b.minimum.AsFloat(), b.maximum.AsFloat());
    const auto read = [](const ValueCell& c) { return c.AsFloat(); };
    return CheckList(b, v, read, "Matched invalid value, %g.\n", read, messages);
}

bool ValidateDouble(const ParameterBinding& b, double v, std::string& messages, const UnitScalingTable& units)
{
    if (b.validation == check::kRange) {
        const DoubleRange r = RangeOfDouble(b, units);
        // The message gives the bounds that were compared, so for classes 15 and 16 they are in
        // the multiplied unit.
        return DoubleInRange(v, r) || OutOfRange(messages, "Out of range(%.15g - %.15g).\n", r.low, r.high);
    }
    // Lists compare the value as the writer corrects it: with each cell's
    // own value.
    const auto read = [](const ValueCell& c) { return c.AsDouble(); };
    return CheckList(b, v, read, "Matched invalid value, %.15g.\n", read, messages);
}

// Whether the whole text is one number of the member type's form.
bool IsWholeNumber(uint32_t memberType, const std::string& v)
{
    if (IsReal(memberType)) {
        // The number must reach to the end of the text; leading blanks and trailing characters
        // both make the lengths differ.
        if (DecimalLength(v) != v.size())
            return false;
        const double d = ParseDecimal(v);
        // The check is made in the member's own precision: 1e+39 is finite as a double but
        // infinite as a float, so a float member refuses it.
        return memberType == wire::kFloat ? std::isfinite(static_cast<float>(d)) : std::isfinite(d);
    }
    // An empty text and a lone "-" both end at `start` and are refused. The size of the number is
    // not judged here.
    const std::size_t start = !v.empty() && v[0] == '-' ? 1 : 0;
    if (start == v.size())
        return false;
    for (std::size_t i = start; i < v.size(); ++i)
        if (!IsDigit(v[i]))
            return false;
    return true;
}

// The key a field's kept text goes by: its section and the key it is
// written under.
std::string KeptKey(const ParameterBinding& field)
{
    // The line break keeps section "AB" with key "C" apart from section "A" with key "BC". The
    // field must have at least one key name, which both callers check beforehand. The first name
    // is used even if the value was read under another one, because that is the name
    // FormatTextEntries writes.
    return std::string(field.section) + "\n" + std::string(field.keyNames.front());
}

// Whether the whole number `text` (digits after an optional minus) is the
// value `held`.
bool HoldsAsWritten(const std::string& text, int64_t held)
{
    const bool negative = !text.empty() && text[0] == '-';
    std::string_view digits(text);
    digits.remove_prefix(negative ? 1 : 0);
    // Leading zeros do not change the value, so "007" matches a held 7. One digit is left, so that
    // "000" still reads as 0.
    while (digits.size() > 1 && digits.front() == '0')
        digits.remove_prefix(1);
    // Eighteen digits always fit in an int64_t. Anything longer is beyond what the 32-bit members
    // can hold and so cannot match.
    if (digits.size() > 18)
        return false;
    int64_t value = 0;
    if (std::from_chars(digits.data(), digits.data() + digits.size(), value).ec != std::errc())
        return false;
    return (negative ? -value : value) == held;
}

// What a member of the type holds as written (the message's range).
std::pair<int64_t, int64_t> HeldRange(uint32_t memberType)
{
    switch (memberType) {
    case 18:
        return {INT8_MIN, INT8_MAX};
    case 17:
        return {0, UINT8_MAX};
    // Type 1 is read through ParseSigned32 and kept whole beyond 16 bits, so its upper end is that
    // of a signed 32-bit number.
    case 1:
        return {0, INT32_MAX};
    case 3:
    case 9:
        return {0, UINT32_MAX};
    default:
        return {INT32_MIN, INT32_MAX};
    }
}

}  // namespace

// Widens 32-bit members to int64_t, so signed and unsigned ones can be compared and kept in one
// form. All other types, and a member that MemberOf does not find, give nullopt, so no text is
// kept for them.
std::optional<int64_t> CParameterData::HeldInteger(const ParameterBinding& field)
{
    switch (field.memberType) {
    case 0:
    case 2:
    case 18:
        if (const int32_t* m = MemberOf<int32_t>(field))
            return *m;
        break;
    case 1:
    case 17:
    case 3:
    case 9:
        if (const uint32_t* m = MemberOf<uint32_t>(field))
            return *m;
        break;
    default:
        break;
    }
    return std::nullopt;
}

// Runs before ValidateTextValue, whose parsers stop at the first foreign character and would read
// "12x" as 12. Types without an alphabet below, among them text and types 17 and 18, pass
// unchecked, even when empty.
bool CParameterData::CheckValueCharacters(uint32_t memberType, const std::string& value, std::string& messages)
{
    std::string_view alphabet;
    switch (memberType) {
    case 0:
    case 2:
        alphabet = "-0123456789";
        break;
    case 1:
    case 3:
    case 9:
        alphabet = "0123456789";
        break;
    case wire::kFloat:
    case wire::kDouble:
        alphabet = "-0123456789.";
        break;
    default:
        return true;
    }
    if (value.empty())
        return Fail(messages, "This parameter has no value.\n");
    bool valid = value.find_first_not_of(alphabet) == std::string::npos;
    if (IsReal(memberType)) {
        valid = valid && std::count(value.begin(), value.end(), '.') <= 1;
        // The alphabet has neither the exponent letter nor a plus, so a signed exponent overrides
        // its verdict here and IsWholeNumber makes the final decision. "1e+5" passes, while "1e5"
        // without a sign is refused.
        valid = valid || value.find("e-") != std::string::npos || value.find("E-") != std::string::npos ||
                value.find("e+") != std::string::npos || value.find("E+") != std::string::npos;
    }
    // Beyond its characters the text must be one finite number and nothing
    // else (so "5-3", "1.5E+3x" and "1e+999" are refused too).
    if (!valid || !IsWholeNumber(memberType, value))
        return Fail(messages, "Invalid character in value.\n");
    return true;
}

// Appends a reason to `messages` only when it returns false. `units` matters for double members
// alone, and types outside the groups below pass.
bool CParameterData::ValidateTextValue(const ParameterBinding& b, const std::string& value, std::string& messages,
                                       const UnitScalingTable& units)
{
    const uint32_t type = b.memberType;
    // Text is handled before the test for a missing rule, because its default limit applies even
    // to a field without one.
    if (type == wire::kText) {
        const std::size_t limit = TextLimit(b);
        if (value.size() <= limit)
            return true;
        std::string m;
        FormatText(m, "Text string can not exceed %u characters.\n", static_cast<uint32_t>(limit));
        return Fail(messages, m);
    }
    if (b.validation == check::kNone)
        return true;
    if (IsSigned32Type(type))
        return ValidateSigned32(b, ParseSigned32(value), messages);
    if (IsUnsigned32Type(type))
        return ValidateUnsigned32(b, ParseUnsigned32(value), messages);
    if (IsSigned64Type(type))
        return ValidateSigned64(b, ParseSigned32(value), messages);
    if (IsUnsigned64Type(type))
        return ValidateUnsigned64(b, ParseUnsigned32(value), messages);
    // The text is narrowed to float before the check, exactly as StoreTextValue does, so the value
    // judged is the value stored.
    if (type == wire::kFloat)
        return ValidateFloat(b, static_cast<float>(ParseDouble(value)), messages);
    if (type == wire::kDouble)
        return ValidateDouble(b, ParseDouble(value), messages, units);
    return true;
}

// Makes no checks of its own: ReadTextEntries calls it only after CheckValueCharacters and
// ValidateTextValue have accepted the text. Where MemberOf gives null, nothing is stored.
void CParameterData::StoreTextValue(const ParameterBinding& b, const std::string& value)
{
    switch (b.memberType) {
    case 0:
    case 2:
    case 18:
        if (int32_t* m = MemberOf<int32_t>(b)) {
            const int32_t v = ParseSigned32(value);
            // A value beyond 16 bits that the range admits is kept whole (the
            // packer sends it as the nearest word), never cut to its low bits.
            *m = b.memberType == 18 ? static_cast<int8_t>(v) : v;
        }
        break;
    case 1:
    case 17:
        if (uint32_t* m = MemberOf<uint32_t>(b)) {
            const int32_t v = ParseSigned32(value);
            // A word beyond 16 bits that the range admits is kept whole (the
            // packer sends it as the largest word), not cut to its low bits.
            if (b.memberType == 1 && v > 0xFFFF)
                *m = static_cast<uint32_t>(v);
            else
                *m = b.memberType == 1 ? static_cast<uint16_t>(v) : static_cast<uint8_t>(v);
        }
        break;
    case 3:
    case 9:
        if (uint32_t* m = MemberOf<uint32_t>(b))
            *m = ParseUnsigned32(value);
        break;
    case 21:
        if (uint64_t* m = MemberOf<uint64_t>(b))
            *m = ParseBits64(value);
        break;
    case wire::kFloat:
        if (float* m = MemberOf<float>(b))
            *m = static_cast<float>(ParseDouble(value));
        break;
    case wire::kDouble:
        if (double* m = MemberOf<double>(b))
            *m = ParseDouble(value);
        break;
    case wire::kText:
        if (std::string* m = MemberOf<std::string>(b))
            *m = value;
        break;
    default:
        break;
    }
}

// The names are tried in order and each one over all lines, so an earlier name wins even if a
// later one stands higher in the section. `skip` passes over that many matching lines and starts
// afresh for each name. An entry with an empty key means nothing was found. SectionKeys::Find must
// keep to the same rules.
CParameterData::TextEntry CParameterData::FindKeyValue(const std::vector<std::string>& lines, const KeyNames& keys,
                                                       uint32_t skip)
{
    for (const std::string_view name : keys) {
        uint32_t skipped = 0;
        for (const std::string& line : lines) {
            const std::size_t equals = line.find('=');
            if (equals == std::string::npos)
                continue;
            std::size_t keyEnd = equals;
            // One blank before the "=" is layout; a second one remains part of the key and
            // prevents a match.
            if (keyEnd > 0 && line[keyEnd - 1] == ' ')
                --keyEnd;
            if (keyEnd == 0 || std::string_view(line).substr(0, keyEnd) != name)
                continue;
            if (skipped++ < skip)
                continue;
            // Only the first "=" separates, so a value may contain others. One blank after it is
            // dropped and further ones belong to the value.
            std::string written = line.substr(equals + 1);
            if (!written.empty() && written.front() == ' ')
                written.erase(0, 1);
            // The decoded value is what gets checked and stored, while the written form is kept so
            // that messages can quote the line as it stands in the file.
            return {std::string(name), DecodeProjectValue(written), written};
        }
    }
    return {};
}

// Changes the member itself as well as producing the text, so the block and the file agree after
// writing. False means there is no text to write, either because the member is not found or
// because the type has no text form.
bool CParameterData::CorrectAndFormat(const ParameterBinding& b, const UnitScalingTable& units, std::string& text)
{
    switch (b.memberType) {
    case 0:
    case 2:
    case 18:
        if (int32_t* m = MemberOf<int32_t>(b)) {
            *m = CorrectInteger(*m, b, [](const ValueCell& c) { return c.AsInt32(); });
            text = IntegerText(*m);
            return true;
        }
        return false;
    case 1:
    case 3:
    case 9:
    case 17:
        if (uint32_t* m = MemberOf<uint32_t>(b)) {
            *m = CorrectUnsigned32(*m, b);
            text = IntegerText(*m);
            return true;
        }
        return false;
    case 10:
    case 20:
        if (int64_t* m = MemberOf<int64_t>(b)) {
            *m = CorrectInteger(*m, b, [](const ValueCell& c) { return c.AsInt64(); });
            text = IntegerText(*m);
            return true;
        }
        return false;
    case 11:
    case 21:
        if (uint64_t* m = MemberOf<uint64_t>(b)) {
            *m = CorrectInteger(*m, b, [](const ValueCell& c) { return c.AsUint64(); });
            text = IntegerText(*m);
            return true;
        }
        return false;
    case wire::kFloat:
        if (float* m = MemberOf<float>(b)) {
            *m = CorrectFloat(*m, b);
            // Nine significant digits are enough to recover a float and seventeen to recover a
            // double, so the 15 here and the 20 below both read back to the same value.
            text = RealText(*m, 15);
            return true;
        }
        return false;
    case wire::kDouble:
        if (double* m = MemberOf<double>(b)) {
            *m = CorrectDouble(*m, b, units);
            text = RealText(*m, 20);
            return true;
        }
        return false;
    case wire::kText:
        if (std::string* m = MemberOf<std::string>(b)) {
            // A longer text would be refused when the project is read back.
            if (m->size() > TextLimit(b))
                m->resize(TextLimit(b));
            text = *m;
            return true;
        }
        return false;
    case wire::kBytes:
    case wire::kBytes64:
        if (const ByteList* m = MemberOf<ByteList>(b)) {
            text.clear();
            // Each byte goes out as one raw character followed by a colon: 0x41 0x42 gives "A:B:".
            // An empty list gives an empty text.
            for (const uint8_t byte : *m) {
                text += static_cast<char>(byte);
                text += ':';
            }
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool CParameterData::FormatTextEntries(IProjectTextFile& file, const UnitScalingTable& units)
{
    bool stored = true;
    for (const ParameterBinding& field : fieldList) {
        if (field.section.empty())
            continue;
        std::string text;
        // Runs before the test for keys and for the no-section name, so a field that gets no line
        // still has its member corrected. A field with an empty section has already been skipped
        // and keeps its value.
        if (!CorrectAndFormat(field, units, text))
            continue;  // no text form: no line
        if (field.keyNames.empty() || field.section == kNoSection)
            continue;
        // A project's text the member could not hold goes back as it came,
        // unless the member has since taken another value.
        if (const auto kept = keptTexts.find(KeptKey(field)); kept != keptTexts.end()) {
            // Compares with the value stored when the text was read. If "300" was read into a type
            // 17 member as 44, "300" is written back while the member is 44, but once it is 45,
            // "45" is written. A nullopt from HeldInteger matches nothing.
            if (HeldInteger(field) == kept->second.held)
                text = kept->second.text;
        }
        // A failed write is remembered in the result, and the remaining fields are still written.
        if (!file.SetValue(std::string(field.section), std::string(field.keyNames.front()), text))
            stored = false;
    }
    return stored;
}

namespace {

// The lines of one section by key, sorted once, so that each field finds its
// line without walking the section: the keys (a line's text before "=",
// without the one blank before it) with their line numbers, in file order
// within one key. A line without "=" or with an empty key has no key.
class SectionKeys {
public:
    // Keeps a reference to `lines` and views into its strings, so the vector must outlive this
    // object and stay unchanged while it is in use.
    explicit SectionKeys(const std::vector<std::string>& lines) : lines_(lines)
    {
        keys_.reserve(lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::string& line = lines[i];
            const std::size_t equals = line.find('=');
            if (equals == std::string::npos)
                continue;
            std::size_t keyEnd = equals;
            if (keyEnd > 0 && line[keyEnd - 1] == ' ')
                --keyEnd;
            if (keyEnd > 0)
                keys_.push_back({std::string_view(line).substr(0, keyEnd), i});
        }
        // The sort has to be stable: Find takes the entry at position `skip` among equal keys, and
        // that must be the line at that position in the file.
        std::stable_sort(keys_.begin(), keys_.end(), [](const Key& a, const Key& b) { return a.name < b.name; });
    }

    // As CParameterData::FindKeyValue over the same lines.
    CParameterData::TextEntry Find(const KeyNames& names, uint32_t skip = 0) const
    {
        for (const std::string_view name : names) {
            // The comparison looks at names only, so the line number 0 in the probe has no effect.
            const auto [first, last] = std::equal_range(keys_.begin(), keys_.end(), Key{name, 0},
                                                        [](const Key& a, const Key& b) { return a.name < b.name; });
            // Too few lines carry this name, so the next name is tried with the full `skip` again,
            // as FindKeyValue does.
            if (static_cast<std::size_t>(last - first) <= skip)
                continue;
            const std::string& line = lines_[first[skip].line];
            std::string written = line.substr(line.find('=') + 1);
            if (!written.empty() && written.front() == ' ')
                written.erase(0, 1);
            return {std::string(name), DecodeProjectValue(written), written};
        }
        return {};
    }

private:
    struct Key {
        std::string_view name;
        std::size_t line;
    };
    const std::vector<std::string>& lines_;
    std::vector<Key> keys_;
};

}  // namespace

// Each field goes through lookup, character check, rule check and storing, in that order. A field
// that fails keeps its earlier member value and the loop goes on, so a false result can leave the
// block partly updated, with a reason for each failure appended to `messages`. Fields with an
// empty section or without key names are passed over silently.
bool CParameterData::ReadTextEntries(const IProjectTextFile& file, std::string& messages, const UnitScalingTable& units,
                                     TextKeyReads* keyReads, std::string* keptNotices)
{
    // What an earlier project kept is not this one's.
    keptTexts.clear();
    bool accepted = true;
    bool loaded = false;
    std::string_view loadedSection;
    std::vector<std::string> copied;
    const std::vector<std::string>* lines = &copied;
    std::optional<SectionKeys> keys;
    for (const ParameterBinding& field : fieldList) {
        if (field.section.empty())
            continue;
        const std::string section(field.section);
        // Neighbouring fields of one section share the loaded lines and their index. A section
        // that returns after another one is loaded again.
        if (!loaded || field.section != loadedSection) {
            // The index refers to the old lines, so it is dropped before they are replaced.
            keys.reset();
            lines = file.SectionLines(section);
            if (lines == nullptr) {
                // Without direct access to the file's lines, the section is copied into `copied`,
                // which lives outside the loop so that the index stays valid for the fields that
                // follow.
                copied.clear();
                file.HasSection(section, copied);
                lines = &copied;
            }
            keys.emplace(*lines);
            loaded = true;
            loadedSection = field.section;
        }
        if (field.keyNames.empty())
            continue;
        TextEntry entry = lines->empty() ? TextEntry{} : keys->Find(field.keyNames);
        if (keyReads != nullptr && !entry.key.empty()) {
            // The caller owns the counts, so they carry on across blocks read with the same map.
            // With "A=1" and "A=2" in one section, the first reader of A gets 1 and the second
            // gets 2. A third finds no further line and keeps the first match, 1.
            const uint32_t earlier = (*keyReads)[section + "=" + entry.key]++;
            if (earlier > 0) {
                TextEntry later = keys->Find(KeyNames{{entry.key}, 1}, earlier);
                if (!later.key.empty())
                    entry = std::move(later);
            }
        }
        if (entry.key.empty()) {
            accepted = false;
            // A section with lines reports the missing key. One without lines is reported as a
            // whole, and only once, since otherwise each of its fields would repeat the message.
            if (!lines->empty()) {
                messages += section + ": " + std::string(field.keyNames.front()) + " parameter was not found.\n";
            } else {
                const std::string line = section + " was not found.\n";
                if (!HasLine(messages, line))
                    messages += line;
            }
            continue;
        }
        std::string why;
        // The rule is checked only if the characters pass, so `why` holds the reason from one
        // check, not both.
        if (!CheckValueCharacters(field.memberType, entry.value, why) ||
            !ValidateTextValue(field, entry.value, why, units)) {
            messages += section + ": \"" + entry.key + "=" + entry.written + "\"," + why;
            accepted = false;
            continue;
        }
        StoreTextValue(field, entry.value);
        // Only a field without a rule can have its text kept, and only if the caller asks for
        // notices; under a rule, the text has already been judged by ValidateTextValue.
        if (keptNotices == nullptr || field.validation != check::kNone)
            continue;
        // Looks at the member after storing: "300" in a type 17 member holds 44, so the text is
        // kept together with that 44, the value FormatTextEntries later compares with.
        if (const std::optional<int64_t> held = HeldInteger(field); held && !HoldsAsWritten(entry.value, *held)) {
            keptTexts[KeptKey(field)] = {entry.value, *held};
            const auto [low, high] = HeldRange(field.memberType);
            *keptNotices += section + ": \"" + entry.key + "=" + entry.written + "\",Out of range(" +
                            std::to_string(low) + " - " + std::to_string(high) + "), kept as written.\n";
        }
    }
    return accepted;
}

// Copies between blocks of the same dynamic type only; for any other pair nothing changes, not
// even the kept texts. The equal type is what allows one list of member references to be applied
// to both blocks.
void CParameterData::CopyValuesFrom(const CParameterData& other)
{
    if (typeid(*this) != typeid(other))
        return;
    // The kept texts go along with the values they were read with, so the copy writes the same
    // project text as its source.
    keptTexts = other.keptTexts;
    auto& source = const_cast<CParameterData&>(other);  // only read: locate needs a mutable block
    // The list is built on the first copy and then reused, so entries added after that would not
    // be copied.
    if (!copiedMembersFound) {
        // Several ids (bit views, sub-words) can share one member: it is
        // copied once.
        for (const auto& [id, entry] : entries) {
            const MemberRef& m = entry.binding.member;
            // Two references are the same member when locator, index and kind all agree; the ids
            // they are listed under do not matter.
            const bool known = std::any_of(copiedMembers.begin(), copiedMembers.end(), [&](const MemberRef& c) {
                return c.locate == m.locate && c.index == m.index && c.kind == m.kind;
            });
            if (m.IsBound() && !known)
                copiedMembers.push_back(m);
        }
        copiedMembersFound = true;
    }
    for (const MemberRef& m : copiedMembers) {
        // The null pointer passed in serves only to carry the type T. Since `locate` gives no type
        // itself, T must be the type that belongs to the member's kind.
        const auto copy = [&](auto* typed) {
            using T = std::remove_pointer_t<decltype(typed)>;
            static_cast<T*>(m.locate(*this))[m.index] = static_cast<const T*>(m.locate(source))[m.index];
        };
        // A new member kind needs its own case here, or its values are left behind without any
        // error.
        switch (m.kind) {
        case MemberKind::Int32:
            copy(static_cast<int32_t*>(nullptr));
            break;
        case MemberKind::Uint32:
            copy(static_cast<uint32_t*>(nullptr));
            break;
        case MemberKind::Int64:
            copy(static_cast<int64_t*>(nullptr));
            break;
        case MemberKind::Uint64:
            copy(static_cast<uint64_t*>(nullptr));
            break;
        case MemberKind::Float:
            copy(static_cast<float*>(nullptr));
            break;
        case MemberKind::Double:
            copy(static_cast<double*>(nullptr));
            break;
        case MemberKind::Text:
            copy(static_cast<std::string*>(nullptr));
            break;
        case MemberKind::Bytes:
            copy(static_cast<ByteList*>(nullptr));
            break;
        default:
            break;  // queues belong to the live block
        }
    }
}
