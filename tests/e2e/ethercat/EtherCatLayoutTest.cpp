// The simulated EtherCAT drive's PDO mapping block against the server's
// reading of it: for each family level of the EtherCAT firmware, the image
// the simulator builds from its own catalogue equals the one a reference
// store of that firmware packs from the same mapping words.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "server/store/DriveParameterStore.h"
#include "tests/e2e/session/SessionRig.h"
#include "tools/drivesim/EtherCatProfile.h"

namespace {

constexpr std::uint32_t kTpdo1Count = 0x4A001E;
constexpr std::uint32_t kTpdo1FirstWord = 0x4A001F;
constexpr std::uint32_t kRpdo1Count = 0x4A002F;
constexpr std::uint32_t kRpdo1FirstWord = 0x4A0030;

struct Firmware {
    std::uint16_t version;
    std::uint32_t featureLevel;
    std::uint32_t familyLevel;
};

TEST(EtherCatLayout, TheSimulatedPdoMappingBlockIsTheServersAtEveryFamilyLevel)
{
    // Family 19 holds the words alone, the others a count ahead of them.
    const Firmware firmwares[] = {{43, 36, 19}, {47, 38, 21}, {2304, 54, 23}};
    for (const Firmware& firmware : firmwares) {
        SCOPED_TRACE(firmware.version);
        drivesim::EtherCatProfile profile(firmware.version, firmware.featureLevel, firmware.familyLevel);
        auto put = [](CDriveParameterStore& store, std::uint32_t count, std::uint32_t first,
                      const std::vector<std::uint32_t>& words) {
            store.SetParameterValueInt(count, static_cast<std::int32_t>(words.size()));
            for (std::size_t k = 0; k < drivesim::EtherCatProfile::kMappingWords; ++k)
                store.SetParameterValueInt(first + static_cast<std::uint32_t>(k),
                                           k < words.size() ? static_cast<std::int32_t>(words[k]) : 0);
        };
        const sessionrig::Images images = sessionrig::DriveImages(profile.identity, [&](CDriveParameterStore& store) {
            put(store, kRpdo1Count, kRpdo1FirstWord, profile.receiveMapping);
            put(store, kTpdo1Count, kTpdo1FirstWord, profile.transmitMapping);
        });
        const auto server = images.find(drivesim::EtherCatProfile::kPdoMappingIndex);
        ASSERT_NE(server, images.end());
        EXPECT_EQ(server->second, profile.PdoMappingImage());
        EXPECT_EQ(profile.receiveMapping.back(), profile.UserBitsWord());
    }
}

}  // namespace
