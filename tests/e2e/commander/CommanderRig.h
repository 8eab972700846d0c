#pragma once
// The drive commanders on the program's drive adapter, the real server
// object and a simulated drive over a pty whose procedures (bridge, quick
// stop, phase detection, homing, jogging, motion engine) are DriveProcedures'.
// The commanders pause on a virtual clock of their own.

#include "AdapterRig.h"

#include <optional>

#include "app/model/DriveModel.h"
#include "app/model/motion/MotionCache.h"
#include "app/model/transfer/ProgramImageRegistry.h"
#include "app/model/transfer/TransferManagerRegistry.h"
#include "app/model/transfer/TransferRegistration.h"
#include "app/units/UnitDefinitions.h"
#include "server/store/DriveParameterStore.h"
#include "tools/drivesim/DriveProcedures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace commanderrig {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint16_t kAmplifierEnable = 0x01;
constexpr std::uint16_t kSelectionRequest = 0xD1;
constexpr std::uint16_t kActiveModeStatus = 0xD3;
constexpr std::uint16_t kEngineCommands = 0xC9;

inline std::uint32_t Word(const Bytes& data, std::size_t word)
{
    const std::size_t at = 2 * word;
    return at + 1 < data.size() ? static_cast<std::uint32_t>(data[at] | data[at + 1] << 8) : 0;
}

// One write the drive took: its serial index and data.
struct Write {
    std::uint16_t index = 0;
    Bytes data;
};

class CommanderRig : public ::testing::Test {
protected:
    // The drive's storage and its own procedures, unless a rig asks for
    // other behaviours (and a PVT generator's clock).
    CommanderRig() : CommanderRig(WithProcedures()) {}
    explicit CommanderRig(drivesim::DriveBehaviours behaviours, std::optional<double> pvtStepsPerSecond = std::nullopt)
        : rig(512, 54, behaviours, 0, pvtStepsPerSecond)
    {
    }
    static void SetUpTestSuite()
    {
        DefineUnits();
        qvx_drive::RegisterTransferFactories();
    }
    void SetUp() override
    {
        ASSERT_TRUE(rig.Connect());
        reference.ApplyFirmwareVersion(rig.Profile().firmwareText, false);
    }
    void TearDown() override
    {
        if (kv_drive::HasProgramImageMap())
            kv_drive::DestroyProgramImageMap();
        qvx_drive::RemoveMotionCache(base);
        kv_drive::ReleaseTransferManager(base);
    }

    // Everything queued so far has reached the drive.
    void Settle() { ASSERT_TRUE(rig.Settle()); }
    std::size_t Mark() { return rig.Sim().Journal().size(); }
    // The writes the drive took from `mark` on (after settling).
    std::vector<Write> WritesSince(std::size_t mark)
    {
        EXPECT_TRUE(rig.Settle());
        std::vector<Write> writes;
        const auto journal = rig.Sim().Journal();
        for (std::size_t i = mark; i < journal.size(); ++i)
            if (journal[i].request.operation == 2)
                writes.push_back({journal[i].request.index, journal[i].request.data});
        return writes;
    }
    // A value as the drive holds it in `image` of the block, decoded by a
    // store of the drive's firmware.
    int DriveValue(std::uint32_t blockId, std::uint32_t code, const Bytes& image)
    {
        reference.UnpackReply(blockId, image, 0);
        int value = -1;
        reference.GetParameterValueInt(code, value);
        return value;
    }
    int DriveValue(std::uint32_t blockId, std::uint32_t code)
    {
        return DriveValue(blockId, code, rig.Sim().GetBlockImage(rig.SerialIndexOf(blockId)).value_or(Bytes{}));
    }
    // Puts the drive's active mode: mode word, command source, mode status.
    void SetDriveMode(std::uint32_t modeWord, std::uint32_t source, std::uint32_t status)
    {
        Bytes image = rig.Sim().GetBlockImage(kActiveModeStatus).value_or(Bytes(8, 0));
        image.resize(std::max<std::size_t>(image.size(), 8));
        for (auto [word, value] : {std::pair{0u, modeWord}, {1u, source}, {2u, status}}) {
            image[2 * word] = static_cast<std::uint8_t>(value & 0xFF);
            image[2 * word + 1] = static_cast<std::uint8_t>(value >> 8);
        }
        rig.Sim().SetBlockImage(kActiveModeStatus, image);
    }
    // A history bit of the drive (event < 96).
    bool Latched(int event)
    {
        static constexpr std::size_t kWord[] = {3, 4, 5, 2, 1, 0};
        const Bytes history = rig.Sim().GetBlockImage(0x03).value_or(Bytes{});
        return (Word(history, kWord[event / 16]) >> (event % 16)) & 1;
    }
    void SetLatched(int event, bool on)
    {
        static constexpr std::size_t kWord[] = {3, 4, 5, 2, 1, 0};
        Bytes history = rig.Sim().GetBlockImage(0x03).value_or(Bytes(12, 0));
        const std::size_t at = 2 * kWord[event / 16];
        const std::uint8_t mask = static_cast<std::uint8_t>(1u << (event % 8));
        std::uint8_t& byte = history[at + (event % 16) / 8];
        byte = on ? (byte | mask) : (byte & ~mask);
        rig.Sim().SetBlockImage(0x03, history);
    }

    // The drive's storage and its own procedures.
    static drivesim::DriveBehaviours WithProcedures()
    {
        drivesim::DriveBehaviours behaviours = storagerig::WithStorage();
        behaviours.procedures = true;
        return behaviours;
    }
    adapterrig::AdapterRig rig;
    drivesim::DriveProcedures& procedures = *rig.Drive().Procedures();
    VirtualDriveClock clock;
    qvx_drive::IDataRequester* base = rig.adapter.get();
    CDriveParameterStore reference;
};

// Whether the writes hold, in this order (others in between), one write
// matching each test.
inline bool InOrder(const std::vector<Write>& writes, const std::vector<std::function<bool(const Write&)>>& tests,
                    std::string* missing = nullptr)
{
    std::size_t at = 0;
    for (std::size_t t = 0; t < tests.size(); ++t) {
        while (at < writes.size() && !tests[t](writes[at]))
            ++at;
        if (at == writes.size()) {
            if (missing) {
                *missing = "step " + std::to_string(t) + " not found in:\n";
                for (const Write& w : writes) {
                    char line[64];
                    std::snprintf(line, sizeof line, "  0x%02X:", w.index);
                    *missing += line;
                    for (std::size_t i = 0; i + 1 < w.data.size() && i < 24; i += 2) {
                        std::snprintf(line, sizeof line, " %04X", Word(w.data, i / 2));
                        *missing += line;
                    }
                    *missing += "\n";
                }
            }
            return false;
        }
        ++at;
    }
    return true;
}

}  // namespace commanderrig
