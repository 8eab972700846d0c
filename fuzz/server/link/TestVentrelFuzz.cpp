// The comm gateway's answers: each round sends a request, fetches its frame
// as the outside program does and hands back an answer frame from the fuzz
// input, which the framed receive checks.

#include <vector>

#include "fuzz/FuzzInput.h"
#include "fuzz/server/link/SerialFrameCheck.h"
#include "server/link/TestVentrel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input in(data, size);
    CTestVentrel gateway;
    // Nothing waits: the answer is delivered before the receive.
    gateway.SetRxTimeOut(0);
    gateway.SetTxTimeOut(0);
    // The variant is chosen outside the gateway, so the gateway's checksums and the ones computed
    // here with crc follow the same choice.
    SelectCrcTableVariant(in.Bool());
    CCRC crc;
    // Mirrors the sequence number the gateway should be using. A round that sends nothing keeps
    // the last value, so its answer is judged against the latest request, or against 0 before any
    // send.
    std::uint8_t sequence = 0;

    for (int round = 0; round < 8 && in.Remaining() > 0; ++round) {
        const std::uint8_t flags = in.Byte();
        const std::int32_t requestLength = 5 + in.Byte() % 16;
        const std::vector<std::uint8_t> request(static_cast<std::size_t>(requestLength), 0x3F);
        if ((flags & 1) != 0) {
            FUZZ_CHECK(gateway.SendByteArray(requestLength, request.data()) == INTERFACE_OK);
            // Advanced before the comparison frame is built, since the fetched frame must already
            // carry the new number.
            sequence = CSerialFrame::NextSequence(sequence);
            std::vector<std::uint8_t> fetched(CSerialFrame::kMaxFrameLength);
            std::int32_t fetchedLength = -1;
            FUZZ_CHECK(gateway.ReadMessage(static_cast<std::int32_t>(fetched.size()), &fetchedLength, fetched.data()) ==
                       INTERFACE_OK);
            std::vector<std::uint8_t> frame(CSerialFrame::kMaxFrameLength);
            FUZZ_CHECK(fetchedLength ==
                       CSerialFrame::Build(crc, request.data(), requestLength, sequence, frame.data()));
            FUZZ_CHECK(std::equal(frame.begin(), frame.begin() + fetchedLength, fetched.begin()));
        }

        const std::int32_t expected =
            CSerialFrame::kMinMessageLength + in.Take<std::uint16_t>() % (CSerialFrame::kMaxMessageLength - 4);
        // Asks for up to two bytes more than the gateway takes, so both sides of its length limit
        // are reached.
        const std::string delivered = in.Text(CTestVentrel::kMaxAnswerLength + 2);
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(delivered.data());
        const std::int32_t deliveredLength = static_cast<std::int32_t>(delivered.size());
        const std::int32_t accepted = gateway.WriteMessage(deliveredLength, bytes);
        FUZZ_CHECK((accepted == INTERFACE_OK) == (deliveredLength <= CTestVentrel::kMaxAnswerLength));

        // Exactly the room asked for, so that a write past it is seen.
        std::vector<std::uint8_t> answer(static_cast<std::size_t>(expected));
        std::int32_t count = -1;
        const std::int32_t code = gateway.GetByteArray(expected, &count, answer.data(), expected);
        if (code == INTERFACE_OK || code == MAX_INTERFACE_ERROR) {
            FUZZ_CHECK(accepted == INTERFACE_OK);
            // The frame must be exactly as long as the expected message requires; this also keeps
            // CheckReencodes within the delivered bytes.
            FUZZ_CHECK(count == expected && deliveredLength == CSerialFrame::FrameLength(expected));
            fuzz::CheckReencodes(crc, bytes, expected, answer.data());
            // Holds in both directions: a wrong sequence must give MAX_INTERFACE_ERROR, and a
            // right one must give INTERFACE_OK. Only the masked bits of the answer's second byte
            // count.
            FUZZ_CHECK((code == MAX_INTERFACE_ERROR) ==
                       ((answer[1] & CSerialFrame::kSequenceMask) != (sequence & CSerialFrame::kSequenceMask)));
        } else {
            // A delivery that WriteMessage refused must end here too, because the branch above
            // requires it to have been accepted.
            FUZZ_CHECK(code == RX_MESSAGE_WRONG_SIZE || code == MESSAGE_CRC_FAILED);
        }
    }
    // The selection outlives this call, so it is put back for the next input to start from the
    // same state.
    SelectCrcTableVariant(false);
    return 0;
}
