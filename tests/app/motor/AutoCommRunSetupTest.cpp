// What an auto-commutation run derives before it moves the motor: the pace
// by link, the samples by pole count, the period and skip count by the
// switching frequency.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/motor/AutoCommRunSetup.h"

namespace {

using namespace qvx_motor;

// Checks the pure functions that turn link, baud text, motor constants and switching frequency
// into the numbers of a run. The pace picks a pair of bases, the frequency scales them, and the
// scaled period is then fitted to the generator's counts. The pole count feeds the expected sample
// count in the same way. No server or user interface is needed, so each test is a table of inputs
// and results.
TEST(AutoCommRunSetup, ThePaceFollowsTheLinkWithTheBaudTextFirst)
{
    struct Row {
        const char* baud;
        PELLIX_COMMUNICATION_INTERFACES link;
        AutoCommPace pace;
    };
    // The text is compared whole: "9600" gives Slow even on SYNQ_NET, while "9600 " with its
    // trailing space and "96000" do not match and leave the choice to the link.
    const Row rows[] = {
        {"9600", RS_232, AutoCommPace::Slow},     {"9600", USB, AutoCommPace::Slow},
        {"115200", ETHERNET, AutoCommPace::Slow}, {"", ETHERNET, AutoCommPace::Slow},
        {"9600", SYNQ_NET, AutoCommPace::Slow},   {"115200", SYNQ_NET, AutoCommPace::Network},
        {"115200", RS_232, AutoCommPace::Normal}, {"96000", RS_485, AutoCommPace::Normal},
        {"9600 ", RS_232, AutoCommPace::Normal},  {"19200", CAN_KVASER, AutoCommPace::Normal},
    };
    for (const Row& r : rows)
        EXPECT_EQ(ChooseAutoCommPace(r.baud, r.link), r.pace) << r.baud << " " << r.link;
}

TEST(AutoCommRunSetup, PeriodAndSkipCountAtTwentyKilohertzAreTheBases)
{
    for (AutoCommPace pace : {AutoCommPace::Slow, AutoCommPace::Network, AutoCommPace::Normal}) {
        const AutoCommPaceBases b = PaceBasesOf(pace);
        EXPECT_EQ(ScaleToSwitchingFrequency(b.period, 20.0), b.period);
        EXPECT_EQ(ScaleToSwitchingFrequency(b.sample, 20.0), b.sample);
    }
    EXPECT_EQ(PaceBasesOf(AutoCommPace::Normal).period, 36000u);
    EXPECT_EQ(PaceBasesOf(AutoCommPace::Slow).period, 90000u);
    EXPECT_EQ(PaceBasesOf(AutoCommPace::Network).period, 180000u);
    EXPECT_EQ(PaceBasesOf(AutoCommPace::Normal).sample, 199u);
    EXPECT_EQ(PaceBasesOf(AutoCommPace::Slow).sample, 497u);
    EXPECT_EQ(PaceBasesOf(AutoCommPace::Network).sample, 994u);
    // 199 * 16 / 20 = 159.2. A frequency that is not a number gives 0 in the next line.
    EXPECT_EQ(ScaleToSwitchingFrequency(199, 16.0), 159u);  // 159.2 cut
    EXPECT_EQ(ScaleToSwitchingFrequency(36000, std::numeric_limits<double>::quiet_NaN()), 0u);
}

// The generator's block holds counts up to 65535: the paces above it write
// a period it takes and a reversal duty above that period.
TEST(AutoCommRunSetup, GeneratorCountsStayWithinTheBlocksRange)
{
    struct Row {
        std::uint32_t period, written, duty;
    };
    // The duty is the written period plus one, so the period stops at 65534: 65535 is already
    // lowered to leave room for a duty of 65535.
    const Row rows[] = {{36000, 36000, 36001},
                        {65534, 65534, 65535},
                        {65535, 65534, 65535},
                        {90000, 65534, 65535},
                        {180000, 65534, 65535}};
    for (const Row& r : rows) {
        EXPECT_EQ(GeneratorPeriodCount(r.period), r.written) << r.period;
        EXPECT_EQ(ReversalDutyCount(r.period), r.duty) << r.period;
    }
}

TEST(AutoCommRunSetup, PolesAndExpectedSamples)
{
    // With 3 as the second argument the count is 2 whatever the first says, 8.0 or 40.0. With 0 or
    // 1 the first argument counts, its fraction cut: 7.9 gives 7.
    EXPECT_EQ(AutoCommPoleCount(8.0, 3), 2);
    EXPECT_EQ(AutoCommPoleCount(40.0, 3), 2);
    EXPECT_EQ(AutoCommExpectedSamples(AutoCommPoleCount(40.0, 3)), 2160);
    EXPECT_EQ(AutoCommPoleCount(8.0, 1), 8);
    EXPECT_EQ(AutoCommExpectedSamples(8), 6480);
    EXPECT_EQ(AutoCommExpectedSamples(8) / 2, 3240);
    EXPECT_EQ(AutoCommPoleCount(7.9, 0), 7);
    // 65538 is 65536 + 2, so 2 remains.
    EXPECT_EQ(AutoCommPoleCount(65538.0, 0), 2);  // its low 16 bits
    EXPECT_EQ(AutoCommPoleCount(std::numeric_limits<double>::quiet_NaN(), 0), 0);
}

}  // namespace
