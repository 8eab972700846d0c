/*
 * Builds a store's unit table from two constant lists: the start values of the numbered cells, and
 * the cells that the three pairs of each unit use. The constructor copies the values into cells_
 * and gives the table the cells' addresses, not their values. Several units may share a cell, so a
 * change to one cell can reach more than one unit.
 */
#include "server/store/StoreUnitScaling.h"

namespace {
namespace store_unit_scaling {

constexpr double kInitialCells[] = {
    0.00221,       // 0
    0.0,           // 1
    0.05,          // 2
    0.005,         // 3
    0.1,           // 4
    2.83333,       // 5
    182.04444,     // 6
    0.0166666666,  // 7
    1.0,           // 8
    0.0,           // 9
    0.0005,        // 10
    0.001,         // 11
    0.046663555,   // 12
    0.046663555,   // 13
    1.0,           // 14
    0.2,           // 15
    0.0,           // 16
    8.0,           // 17
    5000.0,        // 18
    3000.0,        // 19
    1e-06,         // 20
    1.0,           // 21
    0.0,           // 22
    1.0 / 65536.0  // 23
};
// The array takes its size from its list, and the constructor reads kCellCount values from it: a
// shorter list would be read past its end.
static_assert(std::size(kInitialCells) == StoreUnitScaling::kCellCount);

// A (first cell, second cell) pair of cell numbers; -1 marks no cell.
struct CellPair {
    int first;
    int second;
};
// A unit entry as three pairs.
struct EntryCells {
    CellPair pairs[3];
};

constexpr int kZero = 9;
// Cells 8 and 9 hold 1.0 and 0.0: the pair that converts nothing.
constexpr CellPair kIdentity{8, kZero};
// Differs from kIdentity, which names real cells: the constructor turns -1 into a null pointer.
constexpr CellPair kNoCells{-1, -1};
// The position in the list is the unit number. The array's size is fixed by kUnitCount, so an
// entry left off the end would still compile and be filled with zeros, which means cell 0 in every
// place, not kNoCells.
constexpr EntryCells kEntries[UnitScalingTable::kUnitCount] = {
    {{{7, kZero}, kIdentity, kIdentity}},   // 0
    {{kIdentity, kIdentity, kIdentity}},    // 1
    {{{0, kZero}, kIdentity, kIdentity}},   // 2
    {{{1, kZero}, kIdentity, kIdentity}},   // 3
    {{{2, kZero}, kIdentity, kIdentity}},   // 4
    {{{4, kZero}, kIdentity, kIdentity}},   // 5
    {{{5, kZero}, kIdentity, kIdentity}},   // 6
    {{kIdentity, {12, 16}, kIdentity}},     // 7
    {{{14, kZero}, kIdentity, kIdentity}},  // 8
    {{{10, kZero}, kIdentity, kIdentity}},  // 9
    {{{6, kZero}, kIdentity, kIdentity}},   // 10
    {{{13, kZero}, kIdentity, kIdentity}},  // 11
    {{kNoCells, kNoCells, kNoCells}},       // 12: no cells, converts nothing
    {{{11, kZero}, kIdentity, kIdentity}},  // 13
    {{{23, kZero}, kIdentity, kIdentity}},  // 14
    {{{11, kZero}, kIdentity, kIdentity}},  // 15
    {{{20, kZero}, kIdentity, kIdentity}},  // 16
    {{{3, kZero}, kIdentity, kIdentity}},   // 17
    {{{21, 22}, kIdentity, kIdentity}},     // 18
    {{{7, 22}, {11, kZero}, kIdentity}},    // 19
};

}  // namespace store_unit_scaling
}  // namespace

// Unit 19, for example, gets the addresses of cells 7 and 22, then 11 and 9, then 8 and 9; unit 12
// gets six null pointers. Since the addresses lie in this object, a project is taken over by
// copying the cell values, as CStoreKdfProject::CopyProject does, and the table stays bound to its
// own cells.
StoreUnitScaling::StoreUnitScaling()
{
    for (std::size_t i = 0; i < kCellCount; ++i)
        cells_[i] = store_unit_scaling::kInitialCells[i];
    for (uint32_t unit = 0; unit < UnitScalingTable::kUnitCount; ++unit) {
        UnitScalingTable::UnitEntry entry;
        for (std::size_t p = 0; p < 3; ++p)
            for (std::size_t c = 0; c < 2; ++c) {
                const store_unit_scaling::CellPair& pair = store_unit_scaling::kEntries[unit].pairs[p];
                const int cell = c == 0 ? pair.first : pair.second;
                entry.pairs[p][c] = cell < 0 ? nullptr : &cells_[static_cast<std::size_t>(cell)];
            }
        table_.SetUnit(unit, entry);
    }
}

// Keeps the addresses and reads nothing yet: both values must live for as long as this object may
// use them.
void StoreUnitScaling::BindEncoderResolution(const int32_t* resolution, const float* resolutionF)
{
    encoderResolution_ = resolution;
    encoderResolutionF_ = resolutionF;
}

// As with the encoder resolution, only the addresses are kept, so the owner of the motor values
// must not move or free them while they are bound.
void StoreUnitScaling::BindMotorValues(const std::string* maximumSpeedUnits, const uint32_t* commutationType)
{
    maximumSpeedUnits_ = maximumSpeedUnits;
    commutationType_ = commutationType;
}
