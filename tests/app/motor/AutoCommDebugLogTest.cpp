// The debug log of one clean run: every line in one of its formats, the
// numbers those of the record, and the same text under a comma-decimal
// locale.

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <locale>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "app/motor/AutoCommAnalysis.h"
#include "tools/drivesim/MotorModel.h"

namespace {

using namespace qvx_motor;

// Runs the trace analysis on a simulated motor sweep and keeps both the resulting record and the
// log lines it wrote. One test matches the lines against a set of regular expressions and compares
// the captured numbers with the motor's configuration or with the record. The other repeats the
// run under a comma-decimal locale and expects identical lines and record bytes, which needs a
// sweep that gives the same samples every time, encoder noise included.
struct Logged {
    AutoCommutationData record = AutoCommutationViewDefaults();
    std::vector<std::string> lines;
};

Logged RunLogged()
{
    drivesim::MotorModel::Config c;
    c.polePairs = 4;
    c.countsPerCycle = 4000.0;
    c.countAtZero = 1234;
    c.hallPhase = 31.0;
    c.indexAngles = {10.25};
    c.encoderNoise = 1;
    drivesim::MotorModel motor(c);
    const std::size_t length = 9 * 720;
    const auto samples = drivesim::RunSweep(motor, {0.0, 2.0, length / 2, length});
    const std::vector<double> values = drivesim::TraceValues(samples, drivesim::MotorTraceLayout::Full);
    Logged out;
    // The callback receives a view, so the text is copied into a string that outlives the call.
    AutoCommDebugLog log([&](std::string_view line) { out.lines.emplace_back(line); });
    AnalyzeAutoCommutationTrace(values, TraceLayout::Full, 8, out.record, {}, &log);
    return out;
}

// Significant digits of a number as written.
int Digits(const std::string& number)
{
    // Drops the exponent, then sign and decimal point, then leading zeros: "-0.0120e-5" leaves
    // "00120", which counts as 3 digits. Trailing zeros count, and a plain zero counts as one
    // digit.
    std::string mantissa = number.substr(0, number.find_first_of("eE"));
    std::string digits;
    for (char ch : mantissa)
        if (ch >= '0' && ch <= '9')
            digits += ch;
    const auto first = digits.find_first_not_of('0');
    return first == std::string::npos ? 1 : static_cast<int>(digits.size() - first);
}

TEST(AutoCommDebugLog, EveryLineParsesBackInItsFormat)
{
    const Logged run = RunLogged();
    const AutoCommutationData& r = run.record;
    ASSERT_EQ(r.checkFlags, 0xFFFF);
    ASSERT_EQ(r.checkFlags2, 0xFFFF);

    // Exactly one capturing group; the inner groups are non-capturing, so every use of n moves the
    // m[] indices below by one. A comma as decimal mark does not match.
    const std::string n = R"(([-+]?(?:\d+\.?\d*|\.\d+)(?:e[-+]?\d+)?))";
    const std::regex trace("^" + n + R"( (\d+) (-?\d+) (\d+)$)");
    const std::regex fit(R"(^(positive|negative) slope = )" + n + " deviation = " + n +
                         R"(  (positive|negative) offset = )" + n + "$");
    const std::regex transition(R"(^(\d)->(\d) = )" + n + " deviation = " + n + " Shifted = " + n +
                                " deviation = " + n + " Measured = " + n + " deviation = " + n +
                                " Shifted Measured = " + n + " deviation = " + n + "$");
    const std::regex hallAngle(R"(^(\d) - )" + n + "$");
    const std::regex mask(R"(^(\d+)$)");
    const std::regex edge(R"(^(negative|positive) hall edge sync( hist)? = (-?\d+)$)");
    // The last number follows the label without a space: "deviation + 900.5" reads as 0.5.
    const std::regex index(R"(^(positive|negative) captured encoder counts = )" + n + " deviation = " + n +
                           R"( deviation \+ 90)" + n + "$");
    const std::regex indexHist(R"(^(positive|negative) captured encoder counts hist =)" + n + "$");

    std::map<std::string, int> seen;
    bool fitsBegun = false;
    for (const std::string& line : run.lines) {
        std::smatch m;
        // Blank lines and the banner share one counter, so the 3 expected at the end is their sum.
        if (line.empty() || line == "******** direction change **********") {
            ++seen["direction"];
        } else if (std::regex_match(line, m, trace)) {
            ++seen["trace"];
            EXPECT_FALSE(fitsBegun) << line;
            EXPECT_LE(Digits(m[1]), 6) << line;
        } else if (std::regex_match(line, m, fit)) {
            ++seen["fit"];
            fitsBegun = true;
            EXPECT_EQ(m[1], m[4]) << line;
            for (int i : {2, 3, 5})
                EXPECT_LE(Digits(m[i]), 8) << line;
            // The model's 4000 counts per 360 electrical degrees give a slope of about 11.11, and
            // its countAtZero of 1234 is the offset.
            EXPECT_NEAR(std::stod(m[2]), 4000.0 / 360.0, 0.01) << line;
            EXPECT_NEAR(std::stod(m[5]), 1234.0, 5.0) << line;
        } else if (std::regex_match(line, m, transition)) {
            ++seen["transition"];
            const int from = std::stoi(m[1]);
            const int to = std::stoi(m[2]);
            // Neighbouring hall states differ in one signal: 1->5 is 001 to 101, whose XOR has a
            // single bit set.
            EXPECT_EQ(__builtin_popcount(from ^ to), 1) << line;
            EXPECT_LT(std::stod(m[4]), r.hallAngleTolerance) << line;
        } else if (std::regex_match(line, m, hallAngle)) {
            ++seen["angle"];
            const double angle = std::stod(m[2]);
            EXPECT_NEAR(angle, r.hallStateAngle[std::stoi(m[1])], 1e-7 * std::fmax(1.0, std::fabs(angle))) << line;
        } else if (std::regex_match(line, m, mask)) {
            ++seen["mask"];
            EXPECT_EQ(std::stoi(m[1]), r.hallStateMask);
        } else if (std::regex_match(line, m, edge)) {
            ++seen["edge"];
            // The line's own word picks the record field of the same name. Here "negative" sets
            // forward, while for the index lines below "positive" does.
            const bool forward = m[1] == "negative";
            if (m[2].matched)
                EXPECT_LE(std::stoi(m[3]), 3) << line;
            else
                EXPECT_EQ(std::stoi(m[3]), forward ? r.negativeHallEdgeSync : r.positiveHallEdgeSync) << line;
        } else if (std::regex_match(line, m, index)) {
            ++seen["index"];
            const bool forward = m[1] == "positive";
            // The log may print a fraction where the record holds an integer, so the value is
            // truncated before comparing.
            EXPECT_EQ(static_cast<int>(std::stod(m[2])), forward ? r.positiveIndexSync : r.negativeIndexSync) << line;
        } else if (std::regex_match(line, m, indexHist)) {
            ++seen["index hist"];
        } else {
            ADD_FAILURE() << "a line in no format: \"" << line << "\"";
        }
    }
    // A format that never occurred reads as 0 here. The 12 transitions are six hall edges in two
    // directions, and the 4 edge lines are two directions with and without " hist".
    EXPECT_EQ(seen["direction"], 3);
    EXPECT_GT(seen["trace"], 5000);
    EXPECT_EQ(seen["fit"], 2);
    EXPECT_EQ(seen["transition"], 12);
    EXPECT_EQ(seen["angle"], 6);
    EXPECT_EQ(seen["mask"], 1);
    EXPECT_EQ(seen["edge"], 4);
    EXPECT_EQ(seen["index"], 2);
    EXPECT_EQ(seen["index hist"], 2);
}

TEST(AutoCommDebugLog, TheNumbersDoNotFollowTheProcessLocale)
{
    const Logged plain = RunLogged();
    // Setting the current locale again changes nothing; the call is made for its return value, the
    // locale to restore later.
    const std::locale before = std::locale::global(std::locale());
    std::locale comma;
    try {
        comma = std::locale("de_DE.UTF-8");
    } catch (const std::runtime_error&) {
        GTEST_SKIP() << "no de_DE.UTF-8 locale here";
    }
    std::locale::global(comma);
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    // Without a comma really in force, the comparison below would pass without testing anything.
    ASSERT_EQ(std::string(std::localeconv()->decimal_point), ",");
    const Logged german = RunLogged();
    std::locale::global(before);
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(german.lines, plain.lines);
    EXPECT_EQ(ToBytes(german.record), ToBytes(plain.record));
}

}  // namespace
