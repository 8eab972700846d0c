// The serial line settings as baud-rate texts.

#include <gtest/gtest.h>

#include "server/blocks/Rs232Data.h"

TEST(Rs232Data, BaudRateTextsAndCodes)
{
    const struct {
        const char* text;
        uint32_t code;
        const char* back;
    } cases[] = {
        {"9600", 0, "9600"},     {"19200", 1, "19200"},   {"38400", 2, "38400"},        {"57600", 3, "57600"},
        {"115200", 4, "115200"}, {"230400", 5, "230400"}, {"115200 baud", 4, "115200"},  // only the leading digits
                                                                                         // count
        {" 57600", 3, "57600"},  {"4800", 0, "9600"},     {"fast", 0, "9600"},          {"", 0, "9600"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CRs232Data block;
        block.rs232BaudRateCode = 5;
        block.SetRs232BaudRateText(c.text);
        EXPECT_EQ(block.rs232BaudRateCode, c.code);
        EXPECT_EQ(block.GetRs232BaudRateText(), c.back);
        block.SetRs485BaudRateText(c.text);
        EXPECT_EQ(block.rs485BaudRateCode, c.code);
        EXPECT_EQ(block.GetRs485BaudRateText(), c.back);
    }
    // Codes 6 and 7, which a project may hold for the RS-485 line, name no rate.
    CRs232Data block;
    block.rs485BaudRateCode = 7;
    EXPECT_EQ(block.GetRs485BaudRateText(), "9600");
}
