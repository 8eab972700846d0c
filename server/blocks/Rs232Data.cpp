/*
 * Stores the serial line settings as addresses and baud-rate codes, and converts between codes and
 * decimal text. The tables bind four 16-bit words for the base; the two static functions share
 * kBaudRates, so text and code follow the same list.
 */
#include "server/blocks/Rs232Data.h"

#include <charconv>

#include "server/params/ParameterTables.h"

namespace {
namespace rs232_data {

// The index is the code stored and sent to the drive, so the order must stay as it is.
constexpr uint32_t kBaudRates[] = {9600, 19200, 38400, 57600, 115200, 230400};

using B = CRs232Data;

constexpr MemberDecl kMembers[] = {
    {0x0, wire::kU16, wire::kU16, Member<&B::rs232DriveAddress>},
    {0x1, wire::kU16, wire::kU16, Member<&B::rs232BaudRateCode>},
    {0x2, wire::kU16, wire::kU16, Member<&B::rs485DriveAddress>},
    {0x3, wire::kU16, wire::kU16, Member<&B::rs485BaudRateCode>},
};

constexpr LayoutRow kCommon = Row().Object(0x2005, 0x05).Access(3).Section("Drive Connection Section");

// One layout for every firmware. The RS-485 code accepts 0 to 7 from a
// project although only 0 to 5 name a baud rate.
constexpr auto kLevel1 = MakeLayout(kCommon, {
                                                 Row(0x0).Keys("Rs232_Drive_Address").Range(0, 63),
                                                 Row(0x1).Keys("Rs232_Baud_Rate").Range(0, 5),
                                                 Row(0x2).Keys("Rs485_Drive_Address").Range(0, 63),
                                                 Row(0x3).Keys("Rs485_Baud_Rate").Range(0, 7),
                                             });

constexpr LayoutLevel kLevels[] = {{1, kLevel1}};

constexpr BlockTables kTables = DeclareBlock({
    .blockId = B::kBlockId,
    .members = kMembers,
    .levels = kLevels,
});

}  // namespace rs232_data
}  // namespace

CRs232Data::CRs232Data() : CParameterData(rs232_data::kTables) {}

std::string CRs232Data::BaudRateText(uint32_t code)
{
    // Codes 6 and 7, which the RS-485 range lets in, give "9600"; setting that text again stores
    // code 0 instead.
    return std::to_string(code < std::size(rs232_data::kBaudRates) ? rs232_data::kBaudRates[code]
                                                                   : rs232_data::kBaudRates[0]);
}

uint32_t CRs232Data::BaudRateCode(const std::string& text)
{
    std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos)
        return 0;
    // std::from_chars accepts no plus sign, so one is stepped over here.
    if (text[start] == '+')
        ++start;
    uint64_t rate = 0;
    // Parsing stops at the first non-digit, so " +19200 baud" gives 19200 and code 1. On
    // unreadable or overflowing text rate stays 0, which matches no entry and ends in code 0.
    std::from_chars(text.data() + start, text.data() + text.size(), rate);
    for (uint32_t code = 0; code < std::size(rs232_data::kBaudRates); ++code)
        if (rate == rs232_data::kBaudRates[code])
            return code;
    return 0;
}
