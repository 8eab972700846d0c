#pragma once
// Takes typed values from the front of a fuzz input; once the input is
// used up every value is 0 and every text empty.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>

namespace fuzz {

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    template <class T>
    T Take()
    {
        T value{};
        const std::size_t n = std::min(sizeof(T), size_ - position_);
        if (n > 0)
            std::memcpy(&value, data_ + position_, n);
        position_ += n;
        return value;
    }
    std::uint8_t Byte() { return Take<std::uint8_t>(); }
    bool Bool() { return (Byte() & 1) != 0; }

    // Up to `limit` bytes.
    std::span<const std::uint8_t> Bytes(std::size_t limit)
    {
        const std::size_t n = std::min(limit, size_ - position_);
        std::span<const std::uint8_t> out(data_ + position_, n);
        position_ += n;
        return out;
    }
    // A text of at most `limit` bytes, its length given by the input.
    std::string Text(std::size_t limit)
    {
        const std::size_t length = Take<std::uint16_t>() % (limit + 1);
        const auto bytes = Bytes(length);
        return std::string(bytes.begin(), bytes.end());
    }
    std::span<const std::uint8_t> Rest() { return Bytes(size_ - position_); }
    std::size_t Remaining() const { return size_ - position_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

// A property of the parser failed: print what and stop with a crash, so
// that libFuzzer keeps the input.
[[noreturn]] inline void PropertyFailed(const char* what)
{
    std::fprintf(stderr, "fuzz property failed: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

#define FUZZ_CHECK(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition))                                                                                              \
            ::fuzz::PropertyFailed(#condition " (" __FILE__ ":" FUZZ_LINE ")");                                        \
    } while (0)
#define FUZZ_STR2(x) #x
#define FUZZ_STR(x) FUZZ_STR2(x)
#define FUZZ_LINE FUZZ_STR(__LINE__)

}  // namespace fuzz
