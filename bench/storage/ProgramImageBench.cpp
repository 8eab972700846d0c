// The motion-program image through the program's drive adapter and the real
// server object, against a simulated drive paced at 115200 baud: a program
// that fills the index area and the program area, with a comment on every
// step, written (area 2, then area 0) and read back over a new connection.
// The same bytes are then moved through the storage areas alone; both print
// the measured time over the wire time of their frames, and the difference
// is what the image and its codec add. A second line gives encode and decode
// alone, per kilobyte of image, on storage areas in memory.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "AdapterRig.h"
#include "WireTime.h"
#include "fakes/FakeDataRequester.h"
#include "tests/app/model/motion/ProgramCases.h"

#include "app/model/DriveModel.h"
#include "app/model/motion/ProgramImage.h"
#include "app/model/motion/StorageAreaImage.h"
#include "app/model/transfer/IStorageTransfer.h"
#include "app/model/transfer/ProgramImageRegistry.h"
#include "app/model/transfer/StorageAreaLoader.h"
#include "app/model/transfer/StorageAreaRegistry.h"
#include "app/model/transfer/TransferRegistration.h"
#include "app/units/UnitDefinitions.h"

namespace {

using namespace qvx_drive;
using namespace programcases;
using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

constexpr std::int32_t kBaud = 115200;
// Both benchmarks size area 0 with the first value and area 2 with the second, on the simulated
// drive and on the areas in memory, so they work with the same room.
constexpr std::uint32_t kUserBytes = 8192;
constexpr std::uint32_t kMotionBytes = 4096;

// Sixteen absolute indexes; sixteen sequences of 60 words each (994 words
// of the 1024 the drive offers), every step commented.
void BuildFullProgram(MotionCache& cache)
{
    // Borrowed pointers: each index is owned by the step that goes into the cache's sequence (0,
    // n), so they hold only while those sequences stay in place. The second loop refers to them
    // instead of creating new indexes.
    std::vector<Move*> indexes;
    for (int n = 0; n < 16; ++n) {
        auto index = std::make_unique<AbsoluteIndex>(n);
        SetDynamics(*index, 10.0 + n, 100.0, 100.0);
        index->SetPosition(1000.0 * n);
        index->SetName("Index " + std::to_string(n));
        indexes.push_back(index.get());
        auto step = std::make_unique<MoveStep>();
        step->SetMove(std::move(index));
        cache.GetSequence(0, n)->AppendStep(std::move(step));
    }
    for (int n = 0; n < 16; ++n) {
        Sequence* s = cache.GetSequence(1, n);
        s->SetName("Sequence " + std::to_string(n));
        for (int k = 0; k < 2; ++k) {
            auto step = std::make_unique<MoveStep>();
            // Two neighbouring indexes, wrapping at the end: sequence 3 runs indexes 3 and 4,
            // sequence 15 runs 15 and 0.
            step->SetMoveRef(indexes[static_cast<std::size_t>((n + k) % 16)]);
            s->AppendStep(std::move(step));
        }
        auto wait = std::make_unique<WaitTime>();
        wait->SetTimeout(0.5);
        AddAction(s, std::move(wait), "wait half a second");
        auto unary = std::make_unique<RegUnary>();
        unary->SetRegister(3);
        auto modify = std::make_unique<DataModify>();
        modify->SetKind(1);
        unary->SetOperator(std::move(modify));
        // The operand differs per sequence, 0 to 15, so the sixteen sequences are not copies of
        // each other.
        unary->SetValue(n);
        AddAction(s, std::move(unary), "count the runs");
        auto bits = std::make_unique<BitSetWait>();
        bits->SetBitSet(0);
        bits->SetMask(0x0003);
        auto compare = std::make_unique<BitSetCompare>();
        compare->SetKind(2);
        bits->SetOperator(std::move(compare));
        AddAction(s, std::move(bits), "wait for the inputs");
        auto dynamics = std::make_unique<ModifyDynamics>();
        dynamics->SetVelocity(20.0);
        dynamics->SetAcceleration(200.0);
        dynamics->SetDeceleration(200.0);
        AddAction(s, std::move(dynamics), "slow down");
    }
}

// Running sums in seconds; a write and its read back go into the same Timing, over all iterations.
struct Timing {
    double measured = 0.0;
    double wire = 0.0;
    std::size_t messages = 0;
};

class Drive {
public:
    Drive()
    {
        DefineUnits();
        RegisterTransferFactories();
    }
    // Runs while rig is still alive, since members are destroyed after this body, so base is valid
    // during the release. It also runs after a failed Open, when the maps were not created.
    ~Drive() { Forget(); }
    bool Open()
    {
        // The first failure returns before any map is created. Connecting and the two parameter
        // reads come before the pace is set, so set-up is not slowed to 115200 baud.
        if (!rig.Connect() || !rig.adapter->ReadParameterFromDrive(0x40230000, true) ||
            !rig.adapter->ReadParameterFromDrive(0x402C0000, true))
            return false;
        rig.Sim().SetPaceBaud(kBaud);
        kv_drive::CreateStorageAreaMaps();
        kv_drive::CreateProgramImageMap();
        return true;
    }
    // Drops what the program keeps in memory for base, the image map before the storage area maps
    // it was created after. Without this, a read back could be answered from memory instead of
    // from the drive.
    void Forget()
    {
        kv_drive::DestroyProgramImageMap();
        kv_drive::DestroyStorageAreaMaps();
        RemoveMotionCache(base);
        kv_drive::ReleaseTransferManager(base);
        ReleaseDriveModels(base);
    }
    bool Reopen()
    {
        Forget();
        // The pace of the previous session is lifted here; Open sets it again once connected.
        rig.Sim().SetPaceBaud(0);
        rig.adapter->Disconnect();
        return Open();
    }
    // Clears the journal first, so the wire time covers the frames of this transfer alone, and
    // takes the clock before counting them. At ten bits a byte, 1152 bytes at 115200 baud are 0.1
    // s. A failed transfer is added to the sums too, so callers must check the result.
    bool Timed(Timing& timing, const std::function<bool()>& transfer)
    {
        rig.Sim().ClearJournal();
        const Clock::time_point start = Clock::now();
        const bool done = transfer();
        timing.measured += std::chrono::duration<double>(Clock::now() - start).count();
        std::size_t count = 0;
        timing.wire += wiretime::WireBytes(rig.Sim(), &count) * 10.0 / kBaud;
        timing.messages += count;
        return done;
    }

    // Must stay declared before base, which is initialised from its adapter. Reopen does not
    // refresh base, so the adapter object has to remain the same across connections.
    adapterrig::AdapterRig rig{kUserBytes, 54, storagerig::WithStorage(), kMotionBytes};
    IDataRequester* base = rig.adapter.get();
};

void BM_ProgramImageThroughTheDrive(benchmark::State& state)
{
    Drive drive;
    if (!drive.Open()) {
        state.SkipWithError("no drive");
        return;
    }
    Timing program, areas;
    Bytes image, texts;
    for (auto _ : state) {
        // The program: written, then read back over a new connection.
        ProgramImage* written = kv_drive::GetProgramImage(drive.base);
        // From the second iteration on, the drive already holds the program and getting the image
        // has read it into the cache. Appending without clearing would give sequence 15 twelve
        // steps and fail the check for six below.
        GetMotionCache(drive.base)->ClearSequences();
        BuildFullProgram(*GetMotionCache(drive.base));
        // The texts are stored only if the image was written.
        const bool wrote = written && drive.Timed(program, [&] {
            return written->WriteToDrive() && kv_drive::GetStorageAreaLoader(drive.base)->Store();
        });
        if (!wrote || !drive.Reopen()) {
            state.SkipWithError("the program was not written");
            return;
        }
        // Getting the image is itself the read: Reopen destroyed the map, so this first request
        // has to fetch the program from the drive.
        const bool read = drive.Timed(program, [&] { return kv_drive::GetProgramImage(drive.base) != nullptr; });
        Sequence* last = GetMotionCache(drive.base)->GetArea(1)->FindSequence(15);
        // Six steps are two index moves, the wait, the counter, the input wait and the dynamics
        // change. Only the count is compared, not the contents.
        if (!read || !last || last->GetStepCount() != 6) {
            state.SkipWithError("the program did not read back");
            return;
        }
        // Copies, because the next Reopen destroys the objects they come from.
        image = kv_drive::GetProgramImage(drive.base)->GetBytes();
        texts = kv_drive::GetStorageAreaImage(drive.base)->GetBuffer();
        // An empty buffer is filled by serializing, so that the comparison has the texts to move.
        if (texts.empty()) {
            kv_drive::GetStorageAreaImage(drive.base)->Serialize();
            texts = kv_drive::GetStorageAreaImage(drive.base)->GetBuffer();
        }

        // The same bytes through the storage areas alone.
        IStorageTransfer* storage = drive.base->GetStorageTransfer();
        const bool put = drive.Timed(areas, [&] {
            return storage->PutStorage(2, image.data(), static_cast<int>(image.size())) &&
                   storage->PutStorage(0, texts.data(), static_cast<int>(texts.size()));
        });
        if (!put || !drive.Reopen()) {
            state.SkipWithError("the areas were not written");
            return;
        }
        // Fetched again because the connection was remade since the last use.
        storage = drive.base->GetStorageTransfer();
        const bool got = drive.Timed(areas, [&] {
            // This program is a byte buffer that hides the Timing of the same name. The lengths
            // need only be positive; the reads ask for the sizes that were written.
            Bytes program(image.size() + 1), user(texts.size() + 1);
            const int programLength = storage->GetStorageLength(2);
            const int userLength = storage->GetStorageLength(0);
            return programLength > 0 && userLength > 0 &&
                   storage->GetStorage(2, program.data(), static_cast<int>(image.size())) &&
                   storage->GetStorage(0, user.data(), static_cast<int>(texts.size()));
        });
        if (!got || !drive.Reopen()) {
            state.SkipWithError("the areas were not read");
            return;
        }
    }
    if (program.wire <= 0.0 || areas.wire <= 0.0)
        return;
    // Dividing by wire time makes the two comparable although their frames differ. Ratios of 1.20
    // and 1.10 print as 100 * 0.10 / 1.10 = 9.1 % added.
    const double programRatio = program.measured / program.wire;
    const double areasRatio = areas.measured / areas.wire;
    state.counters["program_measured_over_wire"] = programRatio;
    state.counters["areas_measured_over_wire"] = areasRatio;
    std::printf("program image (%zu bytes, %zu bytes of texts) written and read at %d baud: measured / wire = %.3f; "
                "the storage areas alone %.3f; the image and codec add %.1f %%\n",
                image.size(), texts.size(), kBaud, programRatio, areasRatio,
                100.0 * (programRatio - areasRatio) / areasRatio);
}

void BM_EncodeAndDecode(benchmark::State& state)
{
    DefineUnits();
    qvx_test::FakeDataRequester adapter;
    kv_drive::CreateStorageAreaMaps();
    adapter.storage.GetArea(0).size = static_cast<int>(kUserBytes);
    adapter.storage.GetArea(1).size = 56;
    adapter.storage.GetArea(2).size = static_cast<int>(kMotionBytes);
    DriveModel* model = GetDriveModel(&adapter, 0);
    // No drive is there to supply these values, so they are set on the model before the program is
    // built and encoded.
    model->GetControlBoard().GetBoard().SetResourceCount(0, static_cast<int32_t>(kMotionBytes));
    model->GetMotion().GetMotionEngine().SetBoardValue18(1024);
    model->GetPowerStage().GetPowerBoard().SetSwitchingFrequency(8000.0);
    BuildFullProgram(*GetMotionCache(&adapter));
    ProgramImage image(&adapter);
    double seconds = 0.0;
    double kilobytes = 0.0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        if (!image.WriteToDrive()) {
            state.SkipWithError("no write");
            break;
        }
        // Counted once per round trip, so the figure is encode plus decode: 200 rounds of 2048
        // bytes are 400 kilobytes, and 0.02 s over them gives 50 us per kilobyte.
        kilobytes += static_cast<double>(image.GetBytes().size()) / 1024.0;
        if (!image.ReadFromDrive()) {
            state.SkipWithError("no read");
            break;
        }
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    if (kilobytes > 0.0) {
        state.counters["us_per_kilobyte"] = seconds * 1e6 / kilobytes;
        std::printf("encode and decode alone: %.1f us per kilobyte of image\n", seconds * 1e6 / kilobytes);
    }
    // Also reached after a failed pass, which leaves the loop with break. The entries are keyed by
    // the local adapter's address and must go before it does.
    RemoveMotionCache(&adapter);
    kv_drive::DestroyStorageAreaMaps();
    ReleaseDriveModels(&adapter);
}

}  // namespace

// Wall-clock time, because the transfers mostly wait for the paced line, which processor time
// would not show. The second iteration also covers writing over an existing program.
BENCHMARK(BM_ProgramImageThroughTheDrive)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EncodeAndDecode)->Iterations(200)->Unit(benchmark::kMicrosecond)->UseRealTime();

BENCHMARK_MAIN();
