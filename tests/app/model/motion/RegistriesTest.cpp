/*
 * Checks the per-adapter registries against a fake drive connection: a repeated request for one
 * adapter gives the same object, another adapter gets its own, and a release ends it. The
 * registries outlive the fixture, which therefore empties them before and after each test. A new
 * motion program source or storage loader reads from the drive at once, so a test sets the fake's
 * areas, or the fixture's step count and read result, before its first request. Programs that were
 * read land in the adapter's MotionCache, where the tests look for the outcome.
 */
#include "fakes/FakeDataRequester.h"

#include "app/model/DriveModelRegistry.h"
#include "app/model/motion/IMoveSubscriber.h"
#include "app/model/motion/MotionCache.h"
#include "app/model/motion/ProgramImage.h"
#include "app/model/motion/StorageAreaImage.h"
#include "app/model/transfer/ITransferSubscriber.h"
#include "app/model/transfer/MotionProgramSource.h"
#include "app/model/transfer/ProgramImageRegistry.h"
#include "app/model/transfer/StorageAreaLoader.h"
#include "app/model/transfer/StorageAreaRegistry.h"
#include "app/model/transfer/TransferManagerRegistry.h"

#include <gtest/gtest.h>

#include <vector>

using namespace qvx_drive;
using namespace kv_drive;
using qvx_test::FakeDataRequester;

namespace {

// The expected bytes for the one record that the store test puts into an image. The block is 20
// bytes long, which is why 19 and 20 serve as the sizes at its limit.
const std::vector<uint8_t> kOneRecord = {0x01, 0x00, 0x01, 0x00, 0x00, 0x01, 0x02, 0x03, 0x00, 0x00,
                                         0x00, 0x05, 0x00, 0x03, 0x61, 0x62, 0x00, 0x00, 0x7E, 0x2E};

// A program image whose read fills sequence 3 of the program area with a
// set number of steps.
class FillingImage : public ProgramImage {
public:
    // Keeps pointers to the fixture's settings rather than copies, so a test can change the next
    // read after the image was made. The image must not outlive the fixture.
    FillingImage(IDataRequester* adapter, const int* steps, const bool* readOk)
        : ProgramImage(adapter),
          m_steps(steps),
          m_readOk(readOk)
    {
    }
    bool ReadFromDrive() override
    {
        // The cache is cleared first, as each read replaces the whole program. Without this, a
        // second read would append its steps to those of the first.
        MotionCache* cache = GetMotionCache(GetAdapter());
        cache->ClearSequences();
        Sequence* sequence = cache->GetArea(1)->GetSequence(3);
        for (int i = 0; i < *m_steps; ++i)
            sequence->AppendStep(std::make_unique<Step>(2));
        // The result is given only after the cache was filled, so a read that reports failure
        // still leaves its steps there.
        return *m_readOk;
    }

private:
    const int* m_steps;
    const bool* m_readOk;
};

// Notes the source of each notification in order of arrival and ignores the move, so a test can
// compare who called, how often and in which order.
class Listener : public kv_ii::IMoveSubscriber {
public:
    void Update(kv_ii::MoveSource* source, qvx_drive::Move*) override { heard.push_back(source); }
    std::vector<kv_ii::MoveSource*> heard;
};

class RegistriesTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    // Runs on both sides of each test, so neither leftovers of an earlier test nor of this one are
    // seen. A null adapter stands for all adapters in the release calls.
    void Reset()
    {
        DestroyMotionProgramSourceMap();
        DestroyProgramImageMap();
        DestroyStorageAreaMaps();
        ReleaseTransferManager(nullptr);
        RemoveMotionCache(nullptr);
        ReleaseDriveModels(nullptr);
        // The factory set by UseFillingImages captures this fixture, so it has to be taken out
        // before the fixture ends.
        SetProgramImageFactory({});
    }
    void UseFillingImages()
    {
        // Each image gets the addresses of steps and readOk, so later assignments in the test body
        // steer images that exist already.
        SetProgramImageFactory([this](IDataRequester* adapter) -> std::unique_ptr<ProgramImage> {
            return std::make_unique<FillingImage>(adapter, &steps, &readOk);
        });
    }

    FakeDataRequester adapterA;
    FakeDataRequester adapterB;
    int steps = 0;
    bool readOk = true;
};

TEST_F(RegistriesTest, OneTransferManagerPerAdapterWithThatAdaptersModels)
{
    TransferManager* a = GetTransferManager(&adapterA);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(GetTransferManager(&adapterA), a);
    TransferManager* b = GetTransferManager(&adapterB);
    EXPECT_NE(b, a);
    EXPECT_EQ(a->GetParamTransfer(), &adapterA.params);
    EXPECT_EQ(b->GetParamTransfer(), &adapterB.params);
    // Model index 0 is the drive model and index 1 the edited one, and the manager must hand out
    // the very objects that the model registry keeps for its adapter.
    EXPECT_EQ(a->GetDriveModel(), GetDriveModel(&adapterA, 0));
    EXPECT_EQ(a->GetEditedModel(), GetDriveModel(&adapterA, 1));
    EXPECT_EQ(b->GetDriveModel(), GetDriveModel(&adapterB, 0));
    EXPECT_NE(a->GetDriveModel(), b->GetDriveModel());

    // Releasing one adapter must remove its entry alone: B's manager is afterwards still the same
    // object.
    ReleaseTransferManager(&adapterA);
    EXPECT_EQ(GetTransferManagerMap().count(&adapterA), 0u);
    EXPECT_EQ(GetTransferManager(&adapterB), b);
}

TEST_F(RegistriesTest, ReleasingEveryManagerWhenNoneWasRequestedCreatesNothing)
{
    EXPECT_FALSE(HasTransferManagerMap());
    // A release may not create the map as a side effect, neither for all adapters nor for a single
    // one that has no manager.
    ReleaseTransferManager(nullptr);
    EXPECT_FALSE(HasTransferManagerMap());
    ReleaseTransferManager(&adapterA);
    EXPECT_FALSE(HasTransferManagerMap());

    // With managers: each goes, with the subscribers it still holds.
    struct Counted : ITransferSubscriber {
        explicit Counted(int* deleted) : m_deleted(deleted) {}
        // Counts deletions, which shows that the manager owns its subscribers: the test passes
        // them with plain new and never deletes them itself.
        ~Counted() override { ++*m_deleted; }
        bool ApproveChange(int) override { return true; }
        bool TransferWritten(int) override { return true; }
        bool TransferRead(int) override { return true; }
        int* m_deleted;
    };
    int deleted = 0;
    GetTransferManager(&adapterA)->Subscribe(new Counted(&deleted), {1});
    GetTransferManager(&adapterB)->Subscribe(new Counted(&deleted), {2});
    ReleaseTransferManager(nullptr);
    // One subscriber per manager, so two deletions mean that both managers went and that neither
    // deleted its subscriber twice.
    EXPECT_EQ(deleted, 2);
    EXPECT_FALSE(HasTransferManagerMap());
}

TEST_F(RegistriesTest, WithoutTheStorageHolderNothingIsMade)
{
    // Without CreateStorageAreaMaps both getters give null, and the empty log shows that the drive
    // was not even asked.
    EXPECT_EQ(GetStorageAreaImage(&adapterA), nullptr);
    EXPECT_EQ(GetStorageAreaLoader(&adapterA), nullptr);
    EXPECT_TRUE(adapterA.storage.Log().empty());
}

TEST_F(RegistriesTest, TheLoaderReadsTheUserAreaOnceAndKeepsItsRecords)
{
    CreateStorageAreaMaps();
    // The drive reports an odd length: the buffer is made even.
    adapterA.storage.GetArea(0).bytes = kOneRecord;
    // With 19 bytes reported the read still asks for 19, as the log shows below, while the buffer
    // is rounded up to 20 to hold whole elements of width 2.
    adapterA.storage.GetArea(0).length = 19;
    // Find only looks up and creates nothing, so it gives null until the loader has been
    // requested.
    EXPECT_EQ(FindStorageAreaImage(&adapterA), nullptr);
    StorageAreaLoader* loader = GetStorageAreaLoader(&adapterA);
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(GetStorageAreaLoader(&adapterA), loader);
    // Two requests but one read: the area is loaded when the loader is made, not at each request.
    EXPECT_EQ(adapterA.storage.CountCalls('G', 0), 1);
    EXPECT_EQ(adapterA.storage.Log().back().bytes, 19);
    qvx_sam::StorageAreaImage* image = FindStorageAreaImage(&adapterA);
    ASSERT_EQ(image, loader->GetImage());
    EXPECT_EQ(image->GetElementWidth(), 2);
    EXPECT_EQ(image->Records().Count(), 1u);
}

TEST_F(RegistriesTest, AFailedLoadKeepsTheLoader)
{
    CreateStorageAreaMaps();
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool failGet;
        bool withStorage;
    };
    std::vector<uint8_t> broken = kOneRecord;
    // One changed byte is enough for the image to refuse the whole block, so no record of it is
    // kept.
    broken[3] = 9;
    const std::vector<Case> cases = {
        {"an empty area", {}, false, true},
        {"a failed read", kOneRecord, true, true},
        {"a refused block", broken, false, true},
        {"no storage part", kOneRecord, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The adapter lives for one round only. Its entry is released at the end of the round,
        // because the next adapter may get the same address and would then find the old loader.
        FakeDataRequester adapter;
        adapter.storage.GetArea(0).bytes = c.bytes;
        adapter.storage.GetArea(0).failGet = c.failGet;
        adapter.withStorage = c.withStorage;
        StorageAreaLoader* loader = GetStorageAreaLoader(&adapter);
        ASSERT_NE(loader, nullptr);
        EXPECT_FALSE(loader->Load());
        EXPECT_EQ(loader->GetImage()->Records().Count(), 0u);
        ReleaseStorageAreaImage(&adapter);
    }
}

TEST_F(RegistriesTest, StoreWritesExactlyTheSerialisedBlockWithinTheArea)
{
    CreateStorageAreaMaps();
    StorageAreaLoader* loader = GetStorageAreaLoader(&adapterA);
    qvx_sam::StorageAreaImage* image = loader->GetImage();
    MotionCache* cache = GetMotionCache(&adapterA);
    // As a consumer the cache takes part in serialising, which clears its modified flag. The flag
    // thus tells below whether serialising took place.
    image->AddConsumer(cache);
    qvx_sam::RecordQuery query{1, 1, 0x00010203, 0};
    image->Records().PutItem(query, {'a', 'b', 0});

    // Size 0: nothing serialised (the cache would lose its modified flag).
    cache->SetModified();
    EXPECT_FALSE(loader->Store());
    EXPECT_TRUE(cache->IsModified());
    EXPECT_EQ(adapterA.storage.CountCalls('P', 0), 0);

    // The block needs 20 bytes, so an area of 19 is one too small and nothing is written, while 20
    // fits exactly.
    adapterA.storage.GetArea(0).size = 19;
    EXPECT_FALSE(loader->Store());
    EXPECT_EQ(adapterA.storage.CountCalls('P', 0), 0);

    adapterA.storage.GetArea(0).size = 20;
    EXPECT_TRUE(loader->Store());
    EXPECT_FALSE(cache->IsModified());
    EXPECT_EQ(adapterA.storage.GetArea(0).bytes, kOneRecord);
    EXPECT_EQ(adapterA.storage.Log().back().bytes, 20);

    // Read back through a fresh image: the same records.
    ReleaseStorageAreaImage(&adapterA);
    // The release dropped the image with its records, so whatever is found here was read from the
    // bytes stored above.
    StorageAreaLoader* again = GetStorageAreaLoader(&adapterA);
    std::span<const uint8_t> item;
    qvx_sam::RecordQuery ask{1, 1, 0x00010203, 0};
    ASSERT_TRUE(again->GetImage()->Records().GetSingleItem(ask, item));
    EXPECT_EQ(std::vector<uint8_t>(item.begin(), item.end()), (std::vector<uint8_t>{'a', 'b', 0}));
}

TEST_F(RegistriesTest, MotionProgramSources)
{
    EXPECT_EQ(GetMotionProgramSource(&adapterA), nullptr);
    CreateMotionProgramSourceMap();
    CreateStorageAreaMaps();
    // Only A gets its storage image beforehand. B's is left out, so the end of the test can show
    // that loading B's program makes it.
    GetStorageAreaImage(&adapterA);
    Listener one, two;
    kv_ii::RegisterMoveSubscriber(&one);
    kv_ii::RegisterMoveSubscriber(&two);

    MotionProgramSource* a = GetMotionProgramSource(&adapterA);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(GetMotionProgramSource(&adapterA), a);
    MotionProgramSource* b = GetMotionProgramSource(&adapterB);
    EXPECT_NE(b, a);
    // Each load attached and detached every subscriber once.
    EXPECT_EQ(one.heard, (std::vector<kv_ii::MoveSource*>{a, b}));
    EXPECT_EQ(two.heard, (std::vector<kv_ii::MoveSource*>{a, b}));
    // Clearing the move of a source notifies nobody, so the count stays at the two loads.
    a->SetMove(nullptr);
    EXPECT_EQ(one.heard.size(), 2u);
    // The program was read from area 2 and the cache consumes area 0's image.
    EXPECT_EQ(adapterA.storage.CountCalls('L', 2), 1);
    MotionCache* cache = GetMotionCache(&adapterA);
    // The flag serves as a probe: serialising A's image clears it only if the cache was attached
    // to that image as a consumer.
    cache->SetModified();
    GetStorageAreaImage(&adapterA)->Serialize();
    EXPECT_FALSE(cache->IsModified());
    // Adapter B's program image made B's loader, which keeps B's texts in
    // an image of B's own.
    ASSERT_NE(FindStorageAreaImage(&adapterB), nullptr);
    EXPECT_NE(FindStorageAreaImage(&adapterB), FindStorageAreaImage(&adapterA));

    // The listeners are local objects, so they must be unregistered before the function ends or
    // the subscriber list would keep dangling pointers.
    kv_ii::UnregisterMoveSubscriber(&one);
    kv_ii::UnregisterMoveSubscriber(&two);
}

TEST_F(RegistriesTest, TheProgramImageIsKeptAfterAFailedFirstRead)
{
    UseFillingImages();
    readOk = false;
    CreateProgramImageMap();
    // The failed read makes the first request return null, but the image stays registered and the
    // next request returns it.
    EXPECT_EQ(GetProgramImage(&adapterA), nullptr);
    ProgramImage* kept = GetProgramImage(&adapterA);
    EXPECT_NE(kept, nullptr);
    // Validity is found by reading again: readOk is seen only through ReadFromDrive, and the
    // answer changes with it while the image stays the same.
    EXPECT_FALSE(IsProgramImageValid(&adapterA));
    readOk = true;
    EXPECT_TRUE(IsProgramImageValid(&adapterA));
}

TEST_F(RegistriesTest, ThePlainProgramImageReadsAreaTwoIntoAClearedCache)
{
    CreateProgramImageMap();
    // This step is put in before the read, so its absence afterwards proves that the cache was
    // cleared.
    GetMotionCache(&adapterA)->GetArea(1)->GetSequence(3)->AppendStep(std::make_unique<Step>(1));
    // Three bytes are no image: the program is empty, with the default header.
    adapterA.storage.GetArea(2).bytes = {1, 2, 3};
    ProgramImage* image = GetProgramImage(&adapterA);
    ASSERT_NE(image, nullptr);
    MotionCache* cache = GetMotionCache(&adapterA);
    EXPECT_EQ(cache->GetArea(1)->FindSequence(3), nullptr);
    EXPECT_EQ(cache->GetName(), "Packed I1S1");
    EXPECT_EQ(cache->AreaCapacity(), 1024);
    // An area 2 of size 0 takes no program; no step goes without a record code.
    EXPECT_FALSE(image->WriteToDrive());
    EXPECT_EQ(adapterA.storage.CountCalls('P', 2), 0);
    EXPECT_FALSE(image->SendDynamicStep(nullptr));
    EXPECT_EQ(image->GetStepOffset(1, 3, nullptr), 0);
    // An empty drive program reads as an empty program with a header.
    adapterA.storage.GetArea(2).bytes.clear();
    // The capacity is spoilt on purpose. Finding 1024 again shows that the validity check read the
    // program and set the default header anew.
    cache->SetAreaCapacity(0);
    EXPECT_TRUE(IsProgramImageValid(&adapterA));
    EXPECT_EQ(cache->AreaCapacity(), 1024);
}

TEST_F(RegistriesTest, ReloadKeepsABreakpointWhoseStepStillExists)
{
    UseFillingImages();
    CreateMotionProgramSourceMap();
    struct Case {
        int stepsAfter;
        bool kept;
    };
    // The breakpoint sits at step index 5. Six steps after the reload have indexes 0 to 5, so it
    // is kept; five steps end at index 4, so it is dropped.
    for (const Case& c : {Case{6, true}, Case{5, false}, Case{9, true}, Case{0, false}}) {
        SCOPED_TRACE(c.stepsAfter);
        // Must be set before the source is requested, because the request already loads the
        // program.
        steps = 8;
        MotionProgramSource* source = GetMotionProgramSource(&adapterA);
        ASSERT_NE(source, nullptr);
        SequenceArea* area = GetMotionCache(&adapterA)->GetArea(1);
        ASSERT_EQ(area->GetSequence(3)->GetStepCount(), 8);
        area->ClearBreakpoints();
        ASSERT_TRUE(area->SetBreakpoint(3, area->GetSequence(3)->GetStep(5), 1));
        // Only the address counts: it is a non-null current move that the reload has to reset to
        // null.
        int window = 0;
        source->SetCurrentMove(&window);

        steps = c.stepsAfter;
        EXPECT_TRUE(source->LoadIndexTables());
        EXPECT_EQ(source->GetCurrentMove(), nullptr);
        // The area and its sequences are looked up anew, since the reload cleared the sequences
        // and the old step pointers are gone.
        area = GetMotionCache(&adapterA)->GetArea(1);
        int sequence = -1, index = -1;
        EXPECT_EQ(area->GetBreakpointPosition(0, &sequence, &index), c.kept);
        if (c.kept) {
            EXPECT_EQ(sequence, 3);
            EXPECT_EQ(index, 5);
        }
        EXPECT_FALSE(area->GetBreakpointPosition(1, &sequence, &index));
        // Without the release the next round would get this source back without a load, and would
        // not start with eight steps.
        ReleaseMotionProgramSource(&adapterA);
    }
}

TEST_F(RegistriesTest, AfterTheLastSourceEndsNoProgramImageIsValid)
{
    UseFillingImages();
    CreateMotionProgramSourceMap();
    ASSERT_NE(GetMotionProgramSource(&adapterA), nullptr);
    // No program image map was created by the test, so the source must have brought it along, and
    // it goes again with the last source.
    EXPECT_TRUE(IsProgramImageValid(&adapterA));
    EXPECT_TRUE(GetMotionProgramSource(&adapterA)->StoreProgram() == false);
    ReleaseMotionProgramSource(&adapterA);
    EXPECT_FALSE(HasProgramImageMap());
    EXPECT_FALSE(IsProgramImageValid(&adapterA));
    EXPECT_EQ(GetProgramImage(&adapterA), nullptr);
}

TEST_F(RegistriesTest, Breakpoints)
{
    SequenceArea area(1);
    Sequence* s = area.GetSequence(2);
    for (int i = 0; i < 3; ++i)
        s->AppendStep(std::make_unique<Step>(i));
    // Sequence number 16 is out of range and gives null instead of a new sequence.
    EXPECT_EQ(area.GetSequence(16), nullptr);
    EXPECT_TRUE(area.SetBreakpoint(2, s->GetStep(0), 1));
    EXPECT_TRUE(area.SetBreakpoint(2, s->GetStep(1), 1));
    // An area has two breakpoint slots. Both are taken, so a third step is refused, while a step
    // that already has a slot can be set again.
    EXPECT_FALSE(area.SetBreakpoint(2, s->GetStep(2), 1));
    EXPECT_TRUE(area.SetBreakpoint(2, s->GetStep(1), 3));  // its own slot again
    int number = -1;
    Step* step = nullptr;
    EXPECT_TRUE(area.GetBreakpoint(1, &number, &step));
    EXPECT_EQ(step, s->GetStep(1));
    EXPECT_FALSE(area.GetBreakpoint(2, &number, &step));
    // A failed query also resets the step, so the pointer from the earlier query cannot be taken
    // for a result.
    EXPECT_EQ(step, nullptr);
    // The step goes: the slot is freed.
    s->RemoveStep(0);
    int index = -1;
    EXPECT_FALSE(area.GetBreakpointPosition(0, &number, &index));
    EXPECT_FALSE(area.GetBreakpoint(0, &number, &step));
    // Slots do not move up when one is freed: the second breakpoint stays in slot 1, and only its
    // step index drops from 1 to 0.
    EXPECT_TRUE(area.GetBreakpointPosition(1, &number, &index));
    EXPECT_EQ(index, 0);
}

}  // namespace
