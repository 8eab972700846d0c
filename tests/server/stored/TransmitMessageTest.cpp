// The raw message block and the store's way to it for the message engine.

#include <gtest/gtest.h>

#include <memory>

#include "server/blocks/TransmitMessage.h"
#include "server/store/DriveParameterStore.h"
#include "server/store/StoreLinkServices.h"

// A stored length of zero or more wins, 0 included, while -1 means that the third byte decides:
// {1, 2, 200} gives 200 with -1 but 11 with 11. The byte counts as unsigned, and a block with
// fewer than three bytes gives 0.
TEST(TransmitMessage, ExpectedReplyLengthIsTheThirdByteUnlessOneIsStored)
{
    struct Case {
        ByteList bytes;
        int32_t stored;
        int32_t expected;
    };
    const Case cases[] = {
        {{0x05, 0x86, 4, 1, 2, 3, 4, 5, 6, 7, 8}, -1, 4},  // the 11-byte CAN form, length 4
        {{1, 2, 200}, -1, 200},
        {{1, 2}, -1, 0},
        {{}, -1, 0},
        {{1, 2, 200}, 11, 11},
        {{1}, 0, 0},
    };
    for (const Case& c : cases) {
        CTransmitMessage block;
        block.SetMessageBytes(c.bytes);
        block.expectedReplyLength = c.stored;
        EXPECT_EQ(block.GetExpectedReplyLength(), c.expected);
    }
}

// With -1 stored, the length again comes from the third byte, so 0x81 arrives as 129 and not as a
// negative number. Unpacking a reply replaces the five request bytes with all eleven reply bytes,
// header included.
TEST(TransmitMessage, TheLinkServicesHandOverTheBytesAndLengthAndTakeTheReplyBack)
{
    const auto store = std::make_unique<CDriveParameterStore>();
    store->ApplyFirmwareVersion("QVX300 2304.0 0", false);
    CStoreLinkServices services(*store);
    store->transmitMessage.SetMessageBytes({0x3F, 1, 0x81, 0, 3});
    store->transmitMessage.expectedReplyLength = -1;
    std::vector<uint8_t> body;
    int32_t length = 0;
    ASSERT_TRUE(services.GetTransmitMessage(body, length));
    EXPECT_EQ(body, (std::vector<uint8_t>{0x3F, 1, 0x81, 0, 3}));
    EXPECT_EQ(length, 0x81);

    const std::vector<uint8_t> reply = {0xFF, 1, 1, 0x81, 3, 2, 0, 0, 0, 0, 0};
    EXPECT_EQ(services.UnpackReply(0x610000, reply, 0), PARAMETER_OK);
    EXPECT_EQ(store->transmitMessage.GetMessageBytes(), reply);
}
