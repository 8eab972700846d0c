/*
 * Pins the number tables that lead from a control source or a device flag to a transfer class, and
 * from a class to its name and dependencies. The functions under test work on plain integers, so
 * no fixture is needed. Class 51 is the answer for kinds and flags without a transfer, and the
 * last test ties the tables together by following the dependency lists back to classes.
 */
#include "app/model/transfer/TransferClass.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qvx_drive;

namespace {

TEST(TransferClassTest, SourceSelectionWord)
{
    // The parts sit side by side in the word: (3 << 14) + (1 << 12) + (4 << 8) + (1 << 4) + 2 =
    // 49152 + 4096 + 1024 + 16 + 2 = 54290, in the order source, list, sub-kind, kind, field.
    const int word = PackSourceSelection(3, 2, 1, 4, 1);
    EXPECT_EQ(word, 54290);
    EXPECT_EQ(word, 0xD412);
    EXPECT_EQ(SourceSelectionSource(word), 3);
    EXPECT_EQ(SourceSelectionField(word), 2);
    EXPECT_EQ(SourceSelectionKind(word), 1);
    EXPECT_EQ(SourceSelectionSubKind(word), 4);
    EXPECT_EQ(SourceSelectionList(word), 1);
    int source = -1, field = -1, kind = -1, subKind = -1, list = -1;
    // The list has two bits, so 3 is its largest value, while the others go up to 15. With all
    // bits set, a part that spilled into its neighbour would show up.
    UnpackSourceSelection(PackSourceSelection(15, 15, 15, 15, 3), &source, &field, &kind, &subKind, &list);
    EXPECT_EQ(std::vector<int>({source, field, kind, subKind, list}), std::vector<int>({15, 15, 15, 15, 3}));
}

TEST(TransferClassTest, SourceKindToTransferClass)
{
    const int expected[] = {51, 1, 3, 18, 51, 51, 18, 51, 51, 36, 51, 40, 0};
    for (int kind = 0; kind < 13; ++kind)
        EXPECT_EQ(SourceKindToTransferClass(kind), expected[kind]) << kind;
    EXPECT_EQ(SourceKindToTransferClass(-1), 51);
    EXPECT_EQ(SourceKindToTransferClass(13), 51);
}

TEST(TransferClassTest, DeviceFlagToTransferClass)
{
    const int expected[] = {6, 6, 6, 51, 51, 51, 51, 22, 22, 22, 22, 22, 22, 42, 0, 0, 14};
    for (int flag = 0; flag < 17; ++flag)
        EXPECT_EQ(DeviceFlagToTransferClass(flag), expected[flag]) << flag;
    EXPECT_EQ(DeviceFlagToTransferClass(-1), 51);
    EXPECT_EQ(DeviceFlagToTransferClass(17), 51);
}

TEST(TransferClassTest, ClassesAndDependencies)
{
    struct Case {
        int cls;
        const char* name;
        std::vector<int> dependencies;
    };
    const std::vector<Case> cases = {
        {0, "AnalogOutputTransfer", {}},
        {1, "AnalogSourceTransfer", {8, 13, 26, 33}},
        {6, "CaptureTransfer", {8, 38}},
        {13, "DriveConfigurationTransfer", {8, 9}},
        {20, "", {}},
        {21, "HomingTransfer", {33, 13}},
        {38, "SignalsTransfer", {3, 8, 13, 26, 34, 50}},
        {43, "TraceTransfer", {50, 38}},
        {47, "VelocityLoopTransfer", {11, 13, 33}},
        {50, "WorkingUnitsTransfer", {13, 26}},
        {51, "", {}},
        {-1, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls);
        EXPECT_EQ(std::string(GetTransferClassName(c.cls)), c.name);
        // The pointer starts out non-null, so the null check below proves that the function itself
        // stores null for a class without dependencies.
        const int* list = reinterpret_cast<const int*>(&c);
        const int count = GetTransferClassDependencies(c.cls, &list);
        EXPECT_EQ(std::vector<int>(list, list + count), c.dependencies);
        if (count == 0) {
            EXPECT_EQ(list, nullptr);
        }
    }
    // Every dependency is a class with a transfer.
    int named = 0;
    for (int cls = 0; cls < kTransferClassCount; ++cls) {
        named += *GetTransferClassName(cls) != '\0';
        const int* list = nullptr;
        const int count = GetTransferClassDependencies(cls, &list);
        for (int i = 0; i < count; ++i)
            EXPECT_TRUE(IsTransferClass(list[i])) << cls;
    }
    EXPECT_EQ(named, 50);
}

}  // namespace
