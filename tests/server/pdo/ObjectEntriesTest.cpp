// The CANopen objects a block occupies, sorted into the three object groups
// of a device description.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/blocks/CobIdControlParameters.h"
#include "server/blocks/NextGearRatio.h"
#include "server/blocks/TpdoTimerParameters.h"
#include "server/params/ObjectDictionaryGroup.h"
#include "server/params/ParameterTables.h"

// A block with CiA 301 and CiA 402 objects, and one that maps an object and
// sub-index of the first.
class ObjectProbeBlock : public CParameterData {
public:
    explicit ObjectProbeBlock(const BlockTables& tables) : CParameterData(tables) {}
    uint32_t words[5] = {};
};

namespace {

using P = ObjectProbeBlock;

constexpr MemberDecl kMembers[] = {
    {0x7F0000, wire::kU16, wire::kU16, MemberAt<&P::words>(0)},
    {0x7F0001, wire::kU32, wire::kU32, MemberAt<&P::words>(1)},
    {0x7F0002, wire::kU32, wire::kU32, MemberAt<&P::words>(2)},
    {0x7F0003, wire::kU32, wire::kU32, MemberAt<&P::words>(3)},
    {0x7F0004, wire::kU32, wire::kU32, MemberAt<&P::words>(4)},
};
// The objects are picked to reach each group: 0x6041 and 0x1018 land among the optional ones,
// 0x1000 and 0x1001 among the mandatory, and 0x2041 among the manufacturer's. The last takes
// sub-index 1, which the gear ratio block also holds, to provoke a clash.
constexpr auto kLayout = MakeLayout(Row().Access(3).Section("Probe"),
                                    {
                                        Row(0x7F0000).Object(0x6041, 0x7F).Subs(0, 1).Keys("Status"),
                                        Row(0x7F0001).Object(0x1018, 0x7F).Subs(1, 2).Keys("Vendor"),
                                        Row(0x7F0002).Object(0x1000, 0x7F).Subs(0, 3).Keys("Device_Type"),
                                        Row(0x7F0003).Object(0x1001, 0x7F).Subs(0, 4).Keys("Error_Register"),
                                        Row(0x7F0004).Object(0x2041, 0x7F).Subs(1, 5).Keys("Input"),
                                    });
constexpr LayoutLevel kLevels[] = {{1, kLayout}};
constexpr BlockTables kTables = DeclareBlock({.blockId = 0x407F0000, .members = kMembers, .levels = kLevels});

// One call fills all three and the next call adds to them, so a Groups passed to two blocks
// collects both.
struct Groups {
    ObjectDictionaryGroup optional, manufacturer, mandatory;
};

// The map hands out its keys in ascending order, so expected lists are written sorted, whatever
// order the layout has: "1018" comes before "6041" although the probe lists 0x6041 first.
std::vector<std::string> Keys(const std::map<std::string, std::string>& map)
{
    std::vector<std::string> keys;
    for (const auto& [key, value] : map)
        keys.push_back(key);
    return keys;
}

TEST(ObjectEntries, NextGearRatioAtLevelFortyNine)
{
    CNextGearRatio block;
    block.ApplySectionLayout(49, false);
    Groups g;
    block.BuildObjectEntries(g.optional, g.manufacturer, g.mandatory, 49);
    EXPECT_TRUE(g.optional.objectRefs.empty());
    EXPECT_TRUE(g.mandatory.objectRefs.empty());
    const ObjectDictionaryGroup& m = g.manufacturer;
    EXPECT_EQ(Keys(m.objectSections), (std::vector<std::string>{"2041"}));
    EXPECT_EQ(m.objectSections.at("2041"), "Next Gear Ratio");
    // Two values at sub-indexes 1 and 2 give a count of 3 below, because sub-index 0 is counted
    // with them.
    EXPECT_EQ(m.highestSubIndex.at("2041"), 2u);
    EXPECT_EQ(m.subObjectCounts.at("2041"), 3u);
    // Two values yield four references: one for each sub-index, plus the bare object and sub-index
    // 0, which both lead to the last value, 0x5F0002. The first half of each pair points into the
    // block's own entries, so the block has to outlive the groups.
    ASSERT_EQ(m.objectRefs.size(), 4u);
    EXPECT_EQ(m.objectRefs.at("2041sub00001").first, &block.Entries().at(0x5F0000));
    EXPECT_EQ(m.objectRefs.at("2041sub00002").first, &block.Entries().at(0x5F0002));
    EXPECT_EQ(m.objectRefs.at("2041").first, &block.Entries().at(0x5F0002));
    EXPECT_EQ(m.objectRefs.at("2041sub00000").first, &block.Entries().at(0x5F0002));
    EXPECT_EQ(m.objectRefs.at("2041sub00002").second->id, 0x5F0002u);
    EXPECT_TRUE(m.objectCounts.empty());
}

TEST(ObjectEntries, WhatDoesNotQualifyAddsNothing)
{
    // No section and no keys.
    CTpdoTimerParameters timers;
    timers.ApplySectionLayout(2, false);
    Groups g;
    timers.BuildObjectEntries(g.optional, g.manufacturer, g.mandatory, 2);
    EXPECT_TRUE(g.manufacturer.objectRefs.empty());

    // A value the chosen layout lacks, whatever layout was applied before.
    CNextGearRatio gear;
    // Level 26 is applied while the entries are built for 49. Sub-index 2, present when both are
    // 49, then drops out, and the count falls to 2: sub-indexes 0 and 1.
    gear.ApplySectionLayout(26, false);
    gear.BuildObjectEntries(g.optional, g.manufacturer, g.mandatory, 49);
    EXPECT_EQ(g.manufacturer.objectRefs.count("2041sub00002"), 0u);
    EXPECT_EQ(g.manufacturer.objectRefs.count("2041sub00001"), 1u);
    EXPECT_EQ(g.manufacturer.subObjectCounts.at("2041"), 2u);
    // A level the block did not register.
    Groups none;
    // Level 30 lies between 26 and 49, yet no lower layout steps in: the caller has to pass a
    // level the block registered.
    gear.BuildObjectEntries(none.optional, none.manufacturer, none.mandatory, 30);
    EXPECT_TRUE(none.manufacturer.objectRefs.empty());
}

TEST(ObjectEntries, GroupsByObjectIndexAndTheFirstBlockKeepsAnObject)
{
    CNextGearRatio gear;
    gear.ApplySectionLayout(49, false);
    ObjectProbeBlock probe(kTables);
    probe.ApplySectionLayout(1, false);
    Groups g;
    // The order of these two calls decides the outcome: both blocks claim 0x2041 sub-index 1, and
    // the later one changes neither the reference, the section name nor the count.
    gear.BuildObjectEntries(g.optional, g.manufacturer, g.mandatory, 49);
    probe.BuildObjectEntries(g.optional, g.manufacturer, g.mandatory, 1);
    EXPECT_EQ(Keys(g.optional.objectSections), (std::vector<std::string>{"1018", "6041"}));
    EXPECT_EQ(Keys(g.mandatory.objectSections), (std::vector<std::string>{"1000", "1001"}));
    // An object with a value at sub-index 0 alone counts no sub-objects, while 0x1018, used at
    // sub-index 1, counts 2.
    EXPECT_EQ(g.optional.subObjectCounts.at("6041"), 0u);
    EXPECT_EQ(g.optional.objectRefs.at("6041").first, &probe.Entries().at(0x7F0000));
    EXPECT_EQ(g.optional.subObjectCounts.at("1018"), 2u);
    // The gear ratio block came first: 0x2041 sub-index 1 stays its own.
    EXPECT_EQ(g.manufacturer.objectRefs.at("2041sub00001").first, &gear.Entries().at(0x5F0000));
    EXPECT_EQ(g.manufacturer.objectSections.at("2041"), "Next Gear Ratio");
    EXPECT_EQ(g.manufacturer.subObjectCounts.at("2041"), 3u);
}

TEST(ObjectEntries, CobIdsOfLayoutD)
{
    CCobIdControlParameters block;
    block.ApplySectionLayout(10, false);
    Groups g;
    block.BuildObjectEntries(g.optional, g.manufacturer, g.mandatory, 10);
    // PDO n has its communication object at 0x1400 + n - 1 for receive and 0x1800 + n - 1 for
    // transmit, so 0x1414 belongs to receive PDO 21. Eleven receive and ten transmit objects are
    // expected; 0x1801, transmit PDO 2, is absent.
    const std::vector<std::string> objects = {"1400", "1401", "1402", "1403", "1404", "1414", "1415",
                                              "1416", "1417", "1418", "1419", "1800", "1802", "1803",
                                              "1804", "1814", "1815", "1816", "1817", "1818", "1819"};
    EXPECT_EQ(Keys(g.optional.objectSections), objects);
    for (const std::string& k : objects) {
        SCOPED_TRACE(k);
        EXPECT_EQ(g.optional.subObjectCounts.at(k), 2u);
        EXPECT_EQ(g.optional.highestSubIndex.at(k), 1u);
        EXPECT_EQ(g.optional.objectRefs.count(k + "sub00001"), 1u);
        EXPECT_EQ(g.optional.objectSections.at(k), "CanOpen Commands");
    }
    EXPECT_TRUE(g.manufacturer.objectRefs.empty());
    EXPECT_TRUE(g.mandatory.objectRefs.empty());
}

}  // namespace
