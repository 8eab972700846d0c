// The drive's position, auxiliary input, homing, motor feedback, brake,
// access, capture, PWM-and-direction input and programmable limit switch
// blocks: field widths in bytes, in sub-index order, for each range of
// firmware feature levels.

#include "tools/drivesim/catalog/CatalogAreas.h"

#include "server/guard/GuardValues.h"
#include "tools/drivesim/DriveSimulator.h"

namespace drivesim {

namespace {
namespace position_and_capture_blocks {

using Widths = std::vector<std::uint8_t>;

// 0.2 and 0.499999 of the stop limits' full range (2^32 counts): the drive
// never holds a stop limit of 0.
constexpr std::uint32_t kQuickStopAtPowerUp = 858993459;
constexpr std::uint32_t kStopJerkAtPowerUp = 2147479351;

std::vector<CatalogBlock> MakeTable()
{
    std::vector<CatalogBlock> table;

    // Position signals, live: measured, target, demand and error (32 bits
    // each); from level 50 also reference, offset and capture value.
    table.push_back({0x12, 0x2012, false, {{1, 49, Widths(4, 4)}, {50, 54, Widths(7, 4)}}});
    // Position preset, home, limits and windows (32 bits each), the limits
    // control word (16); from level 31 the integrator decay window (32).
    Widths presets(9, 4);
    presets.push_back(2);
    Widths presetsWithDecay = presets;
    presetsWithDecay.push_back(4);
    table.push_back({0x39, 0x2039, true, {{1, 30, presets}, {31, 54, presetsWithDecay}}});

    // Auxiliary input: input counts, output counts, polarity and preload
    // (16 bits each) and the preset (32); from level 29 three more modes of
    // counts, preload and preset; from 45 only the counts of the four modes
    // with the polarity; at 48 those of two modes; from 49 the input counts
    // and signed output counts of two modes. An input count is never 0.
    table.push_back(
        {0x46,
         0x2046,
         true,
         {{1, 28, {2, 2, 2, 2, 4}, false, {{1, 1}}},
          {29, 44, {2, 2, 2, 2, 4, 2, 2, 2, 4, 2, 2, 2, 4, 2, 2, 2, 4}, false, {{1, 1}, {6, 1}, {10, 1}, {14, 1}}},
          {45, 47, Widths(9, 2), false, {{1, 1}, {4, 1}, {6, 1}, {8, 1}}},
          {48, 48, Widths(5, 2), false, {{1, 1}, {4, 1}}},
          {49, 54, Widths(4, 2), false, {{1, 1}, {3, 1}}}}});
    // Auxiliary input value, live: 32 bits; from level 48 two 16-bit
    // values at sub-indices 2 and 3, sub-index 1 gone.
    CatalogLayout twoWords(48, 54, {2, 2});
    twoWords.firstSubIndex = 2;
    table.push_back({0x1C, 0x201C, false, {{1, 47, {4}}, twoWords}});

    // Homing: two speeds (32), the method (16), the acceleration (32).
    table.push_back({0x3A, 0x203A, true, {{1, 54, {4, 4, 2, 4}}}});

    // Motor feedback: wiring polarity (16), phase-detection current, time
    // and brake limits (32 each), motion, resolver resolution, serial
    // encoder type, interpolation, steps per sine period and secondary
    // interpolation (16 each), torque constant over inertia (32); level 14
    // adds the emulation divide (16); only level 23 has the sine-cosine
    // error window (16) after it; level 29 has it back with the emulation
    // mode (16), the emulated index position and the counts per index (32
    // each); level 52 adds the serial-encoder resolution and format words.
    const Widths feedback = {2, 4, 4, 4, 2, 2, 2, 2, 2, 2, 4};
    Widths feedback14 = feedback;
    feedback14.push_back(2);
    Widths feedback23 = feedback14;
    feedback23.push_back(2);
    Widths feedback29 = feedback23;
    feedback29.insert(feedback29.end(), {2, 4, 4});
    Widths feedback52 = feedback29;
    feedback52.insert(feedback52.end(), {2, 2});
    table.push_back({0x32,
                     0x2032,
                     true,
                     {{1, 13, feedback},
                      {14, 22, feedback14},
                      {23, 23, feedback23},
                      {24, 28, feedback14},
                      {29, 51, feedback29},
                      {52, 54, feedback52}}});

    // Brake: two delays (16 each); level 4 adds the quick stop limit, 29
    // its velocity-mode copy, 50 the stop jerk limit (32 each).
    table.push_back({0x62,
                     0x2062,
                     true,
                     {{1, 3, {2, 2}},
                      {4, 28, {2, 2, 4}, false, {{3, kQuickStopAtPowerUp}}},
                      {29, 49, {2, 2, 4, 4}, false, {{3, kQuickStopAtPowerUp}, {4, kQuickStopAtPowerUp}}},
                      {50,
                       54,
                       {2, 2, 4, 4, 4},
                       false,
                       {{3, kQuickStopAtPowerUp}, {4, kQuickStopAtPowerUp}, {5, kStopJerkAtPowerUp}}}}});

    // Access words (16 bits), serial only: from level 3 the access word,
    // from 52 a second one.
    table.push_back({kAccessIndex, 0, true, {{3, 51, {2}}, {52, 54, {2, 2}}}});

    // Capture: edge configuration, trigger and source low and high words
    // (16 each) of capture one from level 10, of all three from 12; the
    // three captured values (32 each), live, from 10.
    table.push_back({0x43, 0x2043, true, {{10, 11, Widths(4, 2)}, {12, 54, Widths(12, 2)}}});
    table.push_back({0x19, 0x2019, false, {{10, 54, Widths(3, 4)}}});

    // PWM and direction input: the configuration word (16), then per mode
    // (custom, torque, velocity, position) an offset (16) and a scale
    // factor (32) from level 31; from 48 the pairs of configurations 0 and
    // 1 instead. Its two live values (16 each) from 31.
    table.push_back({0x42, 0x2042, true, {{31, 47, {2, 2, 4, 2, 4, 2, 4, 2, 4}}, {48, 54, {2, 2, 4, 2, 4}}}});
    table.push_back({0x1B, 0x201B, false, {{31, 54, {2, 2}}}});

    // Programmable limit switches from level 53: the configuration word
    // (16), the rollover count (32), and per pulse generator its word (16),
    // lower and upper edge and repeat delta (32 each) and pulse width (16).
    // Live: the followed position (32) and two status words (16).
    table.push_back({0x40, 0x2040, true, {{53, 54, {2, 4, 2, 4, 4, 4, 2, 2, 4, 4, 4, 2}}}});
    table.push_back({0x18, 0x2018, false, {{53, 54, {4, 2, 2}}}});
    return table;
}

}  // namespace position_and_capture_blocks
}  // namespace

const std::vector<CatalogBlock>& PositionAndCaptureBlocks()
{
    static const std::vector<CatalogBlock> table = position_and_capture_blocks::MakeTable();
    return table;
}

bool HoldsOpenAccess(const DriveSimulator& drive)
{
    const std::optional<std::vector<std::uint8_t>> image = drive.GetBlockImage(kAccessIndex);
    if (!image || image->size() < 2)
        return false;
    const std::uint32_t word = (*image)[0] | static_cast<std::uint32_t>((*image)[1]) << 8;
    return word == qvx::guard::kOpenAccessValue;
}

}  // namespace drivesim
