/*
 * Formats texts from a printf-style format and typed values, and holds a few byte-wise text
 * operations. Formatter reads the format once from left to right: plain bytes are copied, and each
 * "%" goes to Conversion, which rebuilds the directive with a length that fits the value it passes
 * and lets snprintf render it through AppendFormatted. The format position, the next value and the
 * output are shared by its methods, so the order in which they consume matters. The thread runs in
 * the C locale only while Run is active.
 */
#include "server/params/TextUtilities.h"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <locale.h>
#include <optional>
#include <vector>

#include "server/params/RealToInteger.h"

namespace {

// The C locale for this thread while a text is formatted.
class ScopedCLocale {
public:
    ScopedCLocale()
    {
        // Created once and shared by all threads; uselocale below switches only the calling
        // thread.
        static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        // A null previous_ records that nothing was switched, so the destructor then restores
        // nothing.
        previous_ = c != static_cast<locale_t>(nullptr) ? uselocale(c) : static_cast<locale_t>(nullptr);
    }
    ~ScopedCLocale()
    {
        if (previous_ != static_cast<locale_t>(nullptr))
            uselocale(previous_);
    }
    // A copy would restore the thread's locale a second time.
    ScopedCLocale(const ScopedCLocale&) = delete;
    ScopedCLocale& operator=(const ScopedCLocale&) = delete;

private:
    locale_t previous_;
};

// Tries a stack buffer first; snprintf reports the full length even when it cuts the text, so a
// second call with an exact buffer suffices.
template <class... V>
void AppendFormatted(std::string& out, const std::string& directive, V... values)
{
    char small[128];
    const int n = std::snprintf(small, sizeof small, directive.c_str(), values...);
    if (n < 0)
        return;
    // The terminating NUL needs a byte too: 127 characters fit here, 128 go to the vector.
    if (static_cast<std::size_t>(n) < sizeof small) {
        out.append(small, static_cast<std::size_t>(n));
        return;
    }
    std::vector<char> large(static_cast<std::size_t>(n) + 1);
    std::snprintf(large.data(), large.size(), directive.c_str(), values...);
    out.append(large.data(), static_cast<std::size_t>(n));
}

// Keeps only views of the format and the values, so both must outlive it. Run moves the result
// out, so an instance serves one call.
class Formatter {
public:
    Formatter(std::string_view format, std::span<const FormatArg> values) : format_(format), values_(values) {}

    std::string Run()
    {
        ScopedCLocale cLocale;
        while (pos_ < format_.size()) {
            const char c = format_[pos_++];
            // A "%" as the very last byte has nothing to convert and is copied as text.
            if (c == '%' && pos_ < format_.size())
                Conversion();
            else
                out_ += c;
        }
        return std::move(out_);
    }

private:
    // Null once the values are used up; the conversions then fall back to 0 or an empty text.
    const FormatArg* Next() { return next_ < values_.size() ? &values_[next_++] : nullptr; }

    int NextInt()
    {
        const FormatArg* v = Next();
        // Takes the low 32 bits as signed; a real or text value has zero bits and so gives 0.
        return v == nullptr ? 0 : static_cast<int>(static_cast<int32_t>(v->bits()));
    }

    // Digits, or "*" taken from the values; none when absent.
    std::optional<int> Number()
    {
        if (pos_ < format_.size() && format_[pos_] == '*') {
            ++pos_;
            return NextInt();
        }
        if (pos_ >= format_.size() || format_[pos_] < '0' || format_[pos_] > '9')
            return std::nullopt;
        int n = 0;
        // Limiting n at each digit to 1 << 24 keeps n * 10 + 9 within int, while the remaining
        // digits are still consumed.
        while (pos_ < format_.size() && format_[pos_] >= '0' && format_[pos_] <= '9')
            n = std::min(n * 10 + (format_[pos_++] - '0'), 1 << 24);
        return n;
    }

    // Entered just after the "%". Values are taken in printf order: width, precision, then the
    // converted value.
    void Conversion()
    {
        const std::size_t start = pos_ - 1;
        std::string directive = "%";
        while (pos_ < format_.size() && std::string_view("-+ #0").find(format_[pos_]) != std::string_view::npos)
            directive += format_[pos_++];
        // A negative width taken from the values left-justifies; a negative
        // precision counts as none.
        if (const std::optional<int> width = Number()) {
            if (*width < 0)
                directive += '-';
            // Widened before negation because -INT32_MIN does not fit an int. A width of -8 for
            // "%*d" yields "%-8lld".
            directive += std::to_string(*width < 0 ? -static_cast<int64_t>(*width) : *width);
        }
        int precision = -1;
        if (pos_ < format_.size() && format_[pos_] == '.') {
            ++pos_;
            const std::optional<int> given = Number();
            // A period without digits means precision 0, as in printf.
            precision = given ? *given : 0;
        }
        if (precision >= 0)
            directive += "." + std::to_string(precision);

        // Length: l is 32-bit (the drive's texts come from a 32-bit world),
        // ll, q, j and I64 are 64-bit, h and hh narrow.
        int bits = 32;
        for (bool more = true; more && pos_ < format_.size();) {
            switch (format_[pos_]) {
            case 'h':
                bits = bits == 16 ? 8 : 16;
                ++pos_;
                break;
            case 'l':
                bits = (pos_ + 1 < format_.size() && format_[pos_ + 1] == 'l') ? (++pos_, 64) : 32;
                ++pos_;
                break;
            case 'q':
            case 'j':
                bits = 64;
                ++pos_;
                break;
            case 'L':
            case 'z':
            case 't':
                ++pos_;
                break;
            case 'I':
                if (format_.substr(pos_, 3) == "I64") {
                    bits = 64;
                    pos_ += 3;
                } else if (format_.substr(pos_, 3) == "I32") {
                    bits = 32;
                    pos_ += 3;
                } else
                    ++pos_;
                break;
            default:
                more = false;
            }
        }
        // The format ended inside a directive: its text is copied as it stands, from the "%".
        if (pos_ >= format_.size()) {
            out_.append(format_.substr(start));
            return;
        }
        const char conv = format_[pos_++];
        switch (conv) {
        case '%':
            out_ += '%';
            break;
        case 'd':
        case 'i': {
            const int64_t v = Signed(Next(), bits);
            // The value is already narrowed to its length and widened again, so "lld" always
            // matches the argument: 70000 under "%hd" becomes 4464.
            AppendFormatted(out_, directive + "lld", static_cast<long long>(v));
            break;
        }
        case 'u':
        case 'o':
        case 'x':
        case 'X': {
            const uint64_t v = Unsigned(Next(), bits);
            AppendFormatted(out_, directive + "ll" + conv, static_cast<unsigned long long>(v));
            break;
        }
        case 'c':
            AppendFormatted(out_, directive + "c", static_cast<int>(static_cast<unsigned char>(Unsigned(Next(), 8))));
            break;
        case 's': {
            const FormatArg* v = Next();
            std::string_view text = v != nullptr && v->kind() == FormatArg::Kind::Text ? v->text() : std::string_view();
            if (precision >= 0)
                text = text.substr(0, static_cast<std::size_t>(precision));
            // The view need not end in a NUL, so its length is passed as the precision in place of
            // the original one: "%5.2s" with "abc" cuts to "ab" and pads it to five.
            std::string textDirective = directive.substr(0, directive.find('.'));
            AppendFormatted(out_, textDirective + ".*s", static_cast<int>(text.size()), text.data());
            break;
        }
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        case 'a':
        case 'A':
            AppendFormatted(out_, directive + conv, Real(Next()));
            break;
        case 'p':
            AppendFormatted(out_, directive + "#llx", static_cast<unsigned long long>(Unsigned(Next(), 64)));
            break;
        case 'n':
            // The value is still consumed, so later conversions keep theirs.
            Next();  // never writes through a value
            break;
        default:
            // An unknown letter copies the whole directive and takes no value for it.
            out_.append(format_.substr(start, pos_ - start));
            break;
        }
    }

    static int64_t Signed(const FormatArg* v, int bits)
    {
        if (v == nullptr)
            return 0;
        // A real saturates at 64 bits first and is then cut to the length: 1e10 under "%d" gives
        // 1410065408.
        const uint64_t raw =
            v->kind() == FormatArg::Kind::Real ? static_cast<uint64_t>(TruncateToInt64(v->real())) : v->bits();
        switch (bits) {
        case 8:
            return static_cast<int8_t>(raw);
        case 16:
            return static_cast<int16_t>(raw);
        case 64:
            return static_cast<int64_t>(raw);
        default:
            return static_cast<int32_t>(raw);
        }
    }
    static uint64_t Unsigned(const FormatArg* v, int bits)
    {
        const uint64_t raw = static_cast<uint64_t>(Signed(v, 64));
        // Masks to the length, so -1 under "%u" gives 4294967295. 64 is handled apart because
        // shifting a 64-bit value by 64 is undefined.
        return bits == 64 ? raw : raw & ((uint64_t{1} << bits) - 1);
    }
    static double Real(const FormatArg* v)
    {
        if (v == nullptr)
            return 0.0;
        // The kind decides how the same bits read: all ones are -1 when signed, about 1.8e19 when
        // unsigned. A text counts as 0.
        switch (v->kind()) {
        case FormatArg::Kind::Real:
            return v->real();
        case FormatArg::Kind::Signed:
            return static_cast<double>(static_cast<int64_t>(v->bits()));
        case FormatArg::Kind::Unsigned:
            return static_cast<double>(v->bits());
        default:
            return 0.0;
        }
    }
    std::string_view format_;
    std::span<const FormatArg> values_;
    std::size_t pos_ = 0;
    std::size_t next_ = 0;
    std::string out_;
};

}  // namespace

std::string FormatTextList(std::string_view format, std::span<const FormatArg> values)
{
    return Formatter(format, values).Run();
}

void MakeUpper(std::string& text)
{
    // Compares byte ranges instead of calling toupper, so the locale has no influence.
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
}

void MakeLower(std::string& text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
}

void RemoveChar(std::string& text, char c)
{
    std::erase(text, c);
}

// Both texts are copies, so a caller may pass `text` itself as either one.
void ReplaceFirst(std::string& text, std::string search, std::string replacement)
{
    const std::size_t at = text.find(search);
    if (at != std::string::npos)
        text.replace(at, search.size(), replacement);
}

// The caller steps over the delimiter itself: "a,b" from 0 gives "a" and position 1, and the next
// call starts at 2. Test for npos before adding, since npos + 1 wraps to 0 and starts over.
std::string SplitString(std::string text, std::string delimiter, std::size_t& position)
{
    if (position > text.size()) {
        position = std::string::npos;
        return {};
    }
    const std::size_t at = text.find(delimiter, position);
    std::string part = text.substr(position, at == std::string::npos ? std::string::npos : at - position);
    position = at;
    return part;
}

void TruncateAtNul(std::string& text)
{
    const std::size_t at = text.find('\0');
    if (at != std::string::npos)
        text.resize(at);
}
