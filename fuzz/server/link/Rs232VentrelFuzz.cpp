// The serial transport's receive path on a stream of bytes from the fuzz
// input: start bytes, headers, checksums, data and the echo of a two-wire
// line. Input: expected answer length, the request sends before it, the
// checksum variant, a failing read, then the bytes the port delivers.

#include <vector>

#include "fuzz/FuzzInput.h"
#include "fuzz/platform/serial/FakeSerialPort.h"
#include "fuzz/server/link/SerialFrameCheck.h"
#include "server/link/Rs232Ventrel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input in(data, size);
    const std::int32_t expected =
        CSerialFrame::kMinMessageLength + in.Take<std::uint16_t>() % (CSerialFrame::kMaxMessageLength - 4);
    const std::uint8_t flags = in.Byte();
    const unsigned sends = flags & 0x0F;
    const bool variant = (flags & 0x10) != 0;
    const std::uint8_t requestLength = static_cast<std::uint8_t>(5 + in.Byte() % 12);
    const unsigned failingRead = in.Byte() % 5;

    fuzz::SerialFeed& feed = fuzz::Feed();
    feed = fuzz::SerialFeed{};
    const auto stream = in.Rest();
    feed.data = stream.data();
    feed.size = stream.size();
    feed.failingRead = failingRead;

    CRs232Ventrel port;
    if (port.SetComPort(variant ? "fuzz /K" : "fuzz") != INTERFACE_OK)
        fuzz::PropertyFailed("the fake port did not open");
    const std::vector<std::uint8_t> request(requestLength, 0x3F);
    for (unsigned i = 0; i < sends; ++i) {
        feed.written.clear();
        if (port.SendByteArray(requestLength, request.data()) != INTERFACE_OK)
            fuzz::PropertyFailed("a request was not sent");
    }
    const std::int32_t echo = static_cast<std::int32_t>(feed.written.size());

    // Exactly the room asked for, so that a write past it is seen.
    std::vector<std::uint8_t> answer(static_cast<std::size_t>(expected));
    std::int32_t count = -1;
    const std::int32_t code = port.GetByteArray(expected, &count, answer.data(), expected);
    FUZZ_CHECK(count >= 0 && count <= CSerialFrame::FrameLength(expected));

    if (code == INTERFACE_OK || code == MAX_INTERFACE_ERROR || code == READ_MESSAGE_FAILED) {
        // A whole answer of the header alone, shorter than asked for, carries
        // the drive's refusal: the caller reads its status from it.
        const bool statusAnswer = code == INTERFACE_OK && count == CSerialFrame::kMinMessageLength;
        FUZZ_CHECK(count == expected || statusAnswer);
        // Where the frame stood in the stream: at its start, or after our
        // own frame coming back.
        const std::size_t start =
            stream.size() >= 2 && stream[1] == CSerialFrame::kAnswerAddress ? 0 : static_cast<std::size_t>(echo);
        FUZZ_CHECK(sends > 0 || start == 0);
        FUZZ_CHECK(start + CSerialFrame::FrameLength(count) <= stream.size());
        CCRC crc;
        fuzz::CheckReencodes(crc, stream.data() + start, count, answer.data());
        // The sequence check: an answer to the request on the wire is 0 or 1.
        const std::uint8_t sequence = static_cast<std::uint8_t>((sends * 4) & CSerialFrame::kSequenceMask);
        FUZZ_CHECK((code == MAX_INTERFACE_ERROR) == ((answer[1] & CSerialFrame::kSequenceMask) != sequence));
    }
    port.CloseComPort();
    return 0;
}
