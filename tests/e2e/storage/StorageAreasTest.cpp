// The storage areas as wholes: the user storage image with its length
// header, the motion-engine script area in 256-byte windows, and the
// dynamic program block, against a simulated drive.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "server/blocks/MotionEngineDynamicProgram.h"
#include "tests/e2e/storage/StorageRig.h"

namespace {

using storagerig::Bytes;
using storagerig::StorageRig;

// The release number of 7.0 (feature level 50).
constexpr std::uint32_t kReleaseOf70 = 1536;

// No two 256-byte windows of a pattern are alike: a window read from the
// wrong address shows.
Bytes Pattern(std::size_t size, std::uint8_t seed)
{
    // The term i * 5 alone repeats every 256 bytes, since 256 * 5 is a multiple of 256. The added
    // 3 per window breaks that: byte 0 is the seed, byte 256 is the seed plus 3.
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 5 + seed + (i / 256) * 3);
    return bytes;
}

std::uint32_t Signature(CDriveParameterStore& store, std::uint32_t id)
{
    // Starting from -1 means that a lookup which leaves the value alone yields 0xFFFFFFFF, which
    // cannot pass for the signature 1 the test expects.
    std::int32_t value = -1;
    store.GetParameterValueInt(id, value);
    return static_cast<std::uint32_t>(value);
}

TEST(DynamicProgram, LoadProgramWordsTakesLowBytesFirstAndLeavesTheRest)
{
    CMotionEngineDynamicProgram program;
    ByteList four{0x34, 0x12, 0x78, 0x56};
    // A leftover from before the load: the four bytes fill words 0 and 1, and the load must set
    // this word back to 0 with the rest.
    program.programWords[5] = 9;
    EXPECT_TRUE(program.LoadProgramWords(four));
    EXPECT_EQ(program.programWords[0], 0x1234u);
    EXPECT_EQ(program.programWords[1], 0x5678u);
    for (std::uint32_t k = 2; k < CMotionEngineDynamicProgram::kProgramWords; ++k)
        EXPECT_EQ(program.programWords[k], 0u) << k;
    // The load takes the bytes it uses out of the caller's list, so the list afterwards holds what
    // did not fit.
    EXPECT_TRUE(four.empty());

    // Four bytes more than the 28 words can hold: 56 are taken and bytes 56 to 59 stay in the
    // list.
    ByteList sixty = Pattern(60, 1);
    program.LoadProgramWords(sixty);
    EXPECT_EQ(sixty, (ByteList{static_cast<std::uint8_t>(56 * 5 + 1), static_cast<std::uint8_t>(57 * 5 + 1),
                               static_cast<std::uint8_t>(58 * 5 + 1), static_cast<std::uint8_t>(59 * 5 + 1)}));
    // The last word comes from bytes 54 and 55, which are 0x0F and 0x14, so it is 0x140F.
    EXPECT_EQ(program.programWords[27],
              static_cast<std::uint32_t>((54 * 5 + 1) & 0xFF) | static_cast<std::uint32_t>((55 * 5 + 1) & 0xFF) << 8);

    // An odd last byte becomes the low half of its word, with a high half of 0.
    ByteList odd{0x11, 0x22, 0x33};
    program.LoadProgramWords(odd);
    EXPECT_EQ(program.programWords[1], 0x33u);
}

TEST(StorageAreas, TheDynamicProgramLengthIsTwentyEightWithoutARequest)
{
    StorageRig rig(1000, 768);
    ASSERT_TRUE(rig.Connect());
    // Clears away what connecting exchanged, so the empty journal below speaks for the length
    // query alone.
    rig.Sim().ClearJournal();
    std::uint32_t length = 0;
    EXPECT_EQ(rig.Session().GetStorageLength(DynamicOpCodeStorage, &length), 1u);
    EXPECT_EQ(length, 28u);
    EXPECT_TRUE(rig.Sim().Journal().empty());
}

// The rig is never connected here, and the call still reports success. It sets both signatures to
// 1 but does not keep the program in the store.
TEST(StorageAreas, ADynamicProgramPutWhileDisconnectedChangesOnlyTheSignatures)
{
    StorageRig rig(1000, 768);
    {
        std::lock_guard guard(rig.Store().StoreLock());
        // Values other than 1, so that the change made by the call shows.
        rig.Store().driveSignatureParameters.nonAxisParametersSignature = 7;
        rig.Store().driveSignatureParameters.axisParametersSignature = 8;
    }
    Bytes program = Pattern(6, 3);
    EXPECT_EQ(rig.Session().PutStorage(DynamicOpCodeStorage, 3, program.data()), 1u);
    EXPECT_EQ(Signature(rig.Store(), 0x660003), 1u);
    EXPECT_EQ(Signature(rig.Store(), 0x660004), 1u);
    std::lock_guard guard(rig.Store().StoreLock());
    for (const std::uint32_t word : rig.Store().motionEngineDynamicProgram.programWords)
        EXPECT_EQ(word, 0u);
}

TEST(StorageAreas, TheDynamicProgramSendsAtMostTwentyEightWordsAndZerosAfterFewer)
{
    StorageRig rig(1000, 768);
    ASSERT_TRUE(rig.Connect());
    // The long program goes first: if its words were kept, they would show behind the three words
    // of the second case, where zeros are expected.
    const struct {
        std::uint32_t words;
        std::size_t taken;
    } cases[] = {{40, 56}, {3, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words);
        Bytes program = Pattern(2 * c.words, 11);
        rig.Sim().ClearJournal();
        ASSERT_EQ(rig.Session().PutStorage(DynamicOpCodeStorage, c.words, program.data()), 1u);
        // Ends up as the last write of the block. It stays empty when there was none, and then
        // differs from the 56 expected bytes.
        Bytes sent;
        for (const drivesim::JournalEntry& e : rig.Sim().Journal())
            if (e.request.operation == drivesim::kOperationWrite && e.request.index == storagerig::kDynamicProgramIndex)
                sent = e.request.data;
        Bytes expected(56, 0);
        std::copy_n(program.begin(), c.taken, expected.begin());
        EXPECT_EQ(sent, expected);
    }
}

TEST(StorageAreas, UserStorageImageTravelsWithItsHeaderAndItsBounds)
{
    StorageRig rig(1000, 768);
    ASSERT_TRUE(rig.Connect());

    // The drive's image: a header of 100 words, then data.
    Bytes drive = Pattern(1000, 2);
    drive[0] = 100;
    drive[1] = drive[2] = drive[3] = 0;
    rig.Storage().SetUserMemory(drive);
    // Room for 16 bytes more than the 10 words asked for; their filling shows whether the call
    // writes past its count.
    Bytes out(20 + 16, 0xEE);
    ASSERT_EQ(rig.Session().GetStorage(UserStorage, 10, out.data()), 1u);
    // The caller gets data without the header: word 0 starts at byte 4 of the drive's image.
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 20), Bytes(drive.begin() + 4, drive.begin() + 24));
    EXPECT_EQ(Bytes(out.begin() + 20, out.end()), Bytes(16, 0xEE));
    std::uint32_t length = 0;
    ASSERT_EQ(rig.Session().GetStorageLength(UserStorage, &length), 1u);
    EXPECT_EQ(length, 100u);

    // A header larger than the area's data words reads as 0.
    ASSERT_TRUE(rig.Connect());
    drive[0] = 0xF3;
    drive[1] = 0x01;  // 499 words: more than (1000 - 4) / 2
    rig.Storage().SetUserMemory(drive);
    // The variable still holds 100 from the query above, so the 0 must have been written by this
    // call.
    ASSERT_EQ(rig.Session().GetStorageLength(UserStorage, &length), 1u);
    EXPECT_EQ(length, 0u);

    // An image that does not fit the area: refused, nothing sent.
    const Bytes cache = rig.Session().UserStorageCache();
    rig.Sim().ClearJournal();
    // With the 4-byte header, 499 words need 1002 bytes, and the area has 1000.
    Bytes big(2 * 499, 1);
    EXPECT_EQ(rig.Session().PutStorage(UserStorage, 499, big.data()), 0u);
    EXPECT_EQ(rig.Session().UserStorageCache(), cache);
    EXPECT_EQ(storagerig::TrafficOf(rig.Sim().Journal()).windowWrites, 0u);

    // The largest image that fits reaches the drive whole.
    Bytes fits = Pattern(2 * 498, 9);
    ASSERT_EQ(rig.Session().PutStorage(UserStorage, 498, fits.data()), 1u);
    const Bytes now = rig.Storage().UserMemory();
    // The header is the word count, low byte first: 498 is 0x01F2. Header and data make 4 + 996 =
    // 1000 bytes, the whole area.
    EXPECT_EQ(Bytes(now.begin(), now.begin() + 4), (Bytes{0xF2, 0x01, 0, 0}));
    EXPECT_EQ(Bytes(now.begin() + 4, now.end()), fits);
}

TEST(StorageAreas, AMotionEngineImageGoesOutInWindowsOfTwoHundredFiftySixBytes)
{
    StorageRig rig(1000, 768);
    ASSERT_TRUE(rig.Connect());
    rig.SetProjectRelease(2304);
    const Bytes image = Pattern(600, 4);
    rig.Sim().ClearJournal();
    ASSERT_EQ(rig.Session().PutStorage(MotionEngineStorage, 300, image.data()), 1u);
    const storagerig::Traffic traffic = storagerig::TrafficOf(rig.Sim().Journal());
    // The 300 words are 600 bytes, so the third window starts at 512 and is only partly filled by
    // the image.
    EXPECT_EQ(traffic.motionAddresses, (std::vector<std::uint32_t>{0, 256, 512}));
    ASSERT_EQ(traffic.motionWindows.size(), 3u);
    for (const Bytes& window : traffic.motionWindows)
        EXPECT_EQ(window.size(), 256u);
    Bytes last(image.begin() + 512, image.end());
    last.resize(256, 0);
    EXPECT_EQ(traffic.motionWindows[2], last) << "88 image bytes, then 168 zeros";
    Bytes area = rig.Storage().MotionEngineArea();
    EXPECT_EQ(Bytes(area.begin(), area.begin() + 600), image);

    // A refused address at 256 leaves the first window and sends no more.
    rig.Storage().SetMotionEngineArea({});
    rig.Storage().RefuseMotionAddress(256);
    rig.Sim().ClearJournal();
    EXPECT_EQ(rig.Session().PutStorage(MotionEngineStorage, 300, image.data()), 0u);
    const storagerig::Traffic failed = storagerig::TrafficOf(rig.Sim().Journal());
    // The number of tries is left open; what matters is that 256 was tried after 0.
    ASSERT_GE(failed.motionAddresses.size(), 2u);
    EXPECT_EQ(failed.motionAddresses.front(), 0u);
    for (std::size_t i = 1; i < failed.motionAddresses.size(); ++i)
        EXPECT_EQ(failed.motionAddresses[i], 256u) << "only the refused address is tried again";
    EXPECT_EQ(failed.motionWindows.size(), 1u);
    area = rig.Storage().MotionEngineArea();
    EXPECT_EQ(Bytes(area.begin(), area.begin() + 256), Bytes(image.begin(), image.begin() + 256));
    // The area of 768 bytes was cleared before the call, so zeros from 256 on show that nothing
    // followed the first window.
    EXPECT_EQ(Bytes(area.begin() + 256, area.end()), Bytes(512, 0));

    // A project older than release 7.0 has no motion-engine storage: done,
    // nothing sent.
    rig.SetProjectRelease(kReleaseOf70 - 1);
    rig.Sim().ClearJournal();
    // Address 256 is still refused at this point, so the result 1 also shows that the call did not
    // get as far as sending it.
    EXPECT_EQ(rig.Session().PutStorage(MotionEngineStorage, 300, image.data()), 1u);
    EXPECT_TRUE(storagerig::TrafficOf(rig.Sim().Journal()).motionAddresses.empty());
}

TEST(StorageAreas, AMotionEngineUploadIsCachedUntilTheNextConnection)
{
    StorageRig rig(1000, 600);
    ASSERT_TRUE(rig.Connect());
    rig.SetProjectRelease(2304);
    const Bytes image = Pattern(600, 6);
    rig.Storage().SetMotionEngineArea(image);
    std::uint32_t length = 0;
    ASSERT_EQ(rig.Session().GetStorageLength(MotionEngineStorage, &length), 1u);
    EXPECT_EQ(length, 600u) << "in bytes";

    Bytes out(600 + 8, 0xEE);
    // Leaves out the traffic of the length query, so the count below is that of the upload: 256 +
    // 256 + 88 bytes make three window reads.
    rig.Sim().ClearJournal();
    ASSERT_EQ(rig.Session().GetStorage(MotionEngineStorage, 300, out.data()), 1u);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 600), image);
    EXPECT_EQ(Bytes(out.begin() + 600, out.end()), Bytes(8, 0xEE));
    EXPECT_EQ(storagerig::TrafficOf(rig.Sim().Journal()).motionWindowReads, 3u);

    // The drive's area changes without the session's knowledge; getting the old image with no
    // window read proves that the answer came from the cache.
    rig.Storage().SetMotionEngineArea(Pattern(600, 7));
    rig.Sim().ClearJournal();
    ASSERT_EQ(rig.Session().GetStorage(MotionEngineStorage, 300, out.data()), 1u);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 600), image);
    EXPECT_EQ(storagerig::TrafficOf(rig.Sim().Journal()).motionWindowReads, 0u);

    // Connecting again drops the cached image, so the new pattern is read from the drive.
    ASSERT_TRUE(rig.Connect());
    rig.Sim().ClearJournal();
    ASSERT_EQ(rig.Session().GetStorage(MotionEngineStorage, 300, out.data()), 1u);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 600), Pattern(600, 7));
    EXPECT_EQ(storagerig::TrafficOf(rig.Sim().Journal()).motionWindowReads, 3u);
}

// A window address the drive refuses fails the upload: nothing is cached,
// and the next call reads the drive again.
TEST(StorageAreas, ARefusedWindowAddressFailsTheMotionEngineUpload)
{
    StorageRig rig(1000, 600);
    ASSERT_TRUE(rig.Connect());
    rig.SetProjectRelease(2304);
    const Bytes image = Pattern(600, 6);
    rig.Storage().SetMotionEngineArea(image);
    // Refusing 256 fails the upload after one good window, refusing 512 after two.
    for (const std::int64_t refused : {256, 512}) {
        SCOPED_TRACE(refused);
        // The previous turn ended with a successful upload, which is cached. Without a new
        // connection this turn would be served from that cache and never meet the refused address.
        ASSERT_TRUE(rig.Connect());
        rig.Storage().RefuseMotionAddress(refused);
        Bytes out(600, 0xEE);
        EXPECT_EQ(rig.Session().GetStorage(MotionEngineStorage, 300, out.data()), 0u);
        // The windows that did arrive are not handed out: the caller's array changes on full
        // success or not at all.
        EXPECT_EQ(out, Bytes(600, 0xEE));

        // No window has the address -1, so this lifts the refusal.
        rig.Storage().RefuseMotionAddress(-1);
        rig.Sim().ClearJournal();
        ASSERT_EQ(rig.Session().GetStorage(MotionEngineStorage, 300, out.data()), 1u);
        EXPECT_EQ(out, image);
        EXPECT_EQ(storagerig::TrafficOf(rig.Sim().Journal()).motionWindowReads, 3u) << "not from a cache";
    }
}

}  // namespace
