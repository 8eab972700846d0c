/*
 * Pure arithmetic without shared state: the pace picked from the link selects a pair of 20 kHz
 * bases, and separate helpers scale a base to the real switching frequency and clip a period to
 * what the generator accepts.
 */
#include "app/motor/AutoCommRunSetup.h"

#include <algorithm>

#include "app/motor/AutoCommNumbers.h"

namespace qvx_motor {

AutoCommPace ChooseAutoCommPace(std::string_view baudRate, PELLIX_COMMUNICATION_INTERFACES link)
{
    if (baudRate == "9600" || link == ETHERNET)
        return AutoCommPace::Slow;
    if (link == SYNQ_NET)
        return AutoCommPace::Network;
    return AutoCommPace::Normal;
}

AutoCommPaceBases PaceBasesOf(AutoCommPace pace)
{
    switch (pace) {
    case AutoCommPace::Slow:
        return {90000, 497};
    case AutoCommPace::Network:
        return {180000, 994};
    case AutoCommPace::Normal:
        break;
    }
    // Stands outside the switch, so a value outside the enumeration also gets the Normal bases.
    return {36000, 199};
}

std::uint16_t AutoCommPoleCount(double poles, std::int32_t commutationType)
{
    if (commutationType == 3)
        return 2;
    // The detour through 64 bits makes the last narrowing wrap modulo 65536: 65538.7 gives 2.
    return static_cast<std::uint16_t>(static_cast<std::uint64_t>(detail::TruncateTo<std::int64_t>(poles)));
}

std::int32_t AutoCommExpectedSamples(std::uint16_t poles)
{
    // Widened before the addition, so 65535 poles cannot wrap to 0; 4 poles give 5 * 720 = 3600.
    return (static_cast<std::int32_t>(poles) + 1) * 720;
}

std::uint32_t ScaleToSwitchingFrequency(std::uint32_t base, double switchingFrequency)
{
    // A base of 90000 at 10 kHz gives 45000.
    return static_cast<std::uint32_t>(
        static_cast<std::uint64_t>(detail::TruncateTo<std::int64_t>(base * switchingFrequency / 20.0)));
}

std::uint32_t GeneratorPeriodCount(std::uint32_t period)
{
    return std::min<std::uint32_t>(period, 65534);
}

std::uint32_t ReversalDutyCount(std::uint32_t period)
{
    // Built on the clipped period, so it never exceeds 65535: a period of 90000 is written as
    // 65534 and its duty count as 65535.
    return GeneratorPeriodCount(period) + 1;
}

}  // namespace qvx_motor
