// Runs a fuzz entry point without libFuzzer: random blocks and mutations of
// well-formed ones from a fixed seed, so every run is the same. Argument:
// the number of inputs (default 20000).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// Records of one item each: type, id, format, key, body length, item.
std::vector<uint8_t> WellFormed(std::mt19937& random)
{
    std::vector<uint8_t> block = {static_cast<uint8_t>(random() & 3)};
    const int records = static_cast<int>(random() % 4);
    for (int r = 0; r < records; ++r) {
        const uint8_t length = static_cast<uint8_t>(random() % 9);
        const uint8_t header[12] = {static_cast<uint8_t>(random() % 3), 0, static_cast<uint8_t>(random()), 0, 0, 0, 0,
                                    static_cast<uint8_t>(random()), 0, 0, 0, static_cast<uint8_t>(2 + length)};
        block.insert(block.end(), header, header + 12);
        block.push_back(0);
        block.push_back(length);
        for (int i = 0; i < length; ++i)
            block.push_back(static_cast<uint8_t>(random()));
    }
    return block;
}

}  // namespace

int main(int argc, char** argv)
{
    const long count = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 20000;
    std::mt19937 random(12345);
    for (long n = 0; n < count; ++n) {
        std::vector<uint8_t> input;
        if (n % 2 == 0) {
            input.resize(random() % 80);
            for (uint8_t& byte : input)
                byte = static_cast<uint8_t>(random());
        } else {
            input = WellFormed(random);
            const int mutations = static_cast<int>(random() % 4);
            for (int m = 0; m < mutations && input.size() > 1; ++m) {
                const std::size_t at = 1 + random() % (input.size() - 1);
                switch (random() % 3) {
                case 0:
                    input[at] = static_cast<uint8_t>(random());
                    break;
                case 1:
                    input.erase(input.begin() + static_cast<std::ptrdiff_t>(at));
                    break;
                default:
                    input.insert(input.begin() + static_cast<std::ptrdiff_t>(at), static_cast<uint8_t>(random()));
                    break;
                }
            }
        }
        // An exact-size heap copy for each call.
        std::vector<uint8_t> exact(input);
        LLVMFuzzerTestOneInput(exact.empty() ? nullptr : exact.data(), exact.size());
    }
    std::printf("%ld inputs\n", count);
    return 0;
}
