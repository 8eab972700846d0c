#pragma once

// What the five event-handling blocks share: one unsigned value per drive
// event, 16 bits unsigned on the wire, read-write, the whole value, in the
// "Event Handling Section"; the serial index is the low byte of the block's
// CANopen object and both columns use the same sub-index.
//
// A block's source lists its events as rows with one cell per distinct
// layout: the event's sub-index in that layout (0 when the layout has no row
// for it) and, for the action block, the codes the layout accepts.
// EventLayout turns one column into a layout and checks, while compiling,
// that the column numbers its rows 1, 2, 3, ... without gap or repeat.
//
//     constexpr event_rows::Row<2> kRows[] = {
//         {0x00, Keys("Recovery_Time_Motor_Over_Temperature"), {1, 1}},
//         {0x03, Keys("Recovery_Time_Commanded_Inhibit"), {2, 0}},
//     };
//     constexpr auto kLayout1 = event_rows::EventLayout<kRows, 0>(0x300000, 0x2066, 65535);

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "server/params/ParameterTables.h"

namespace event_rows {

inline constexpr std::string_view kSection = "Event Handling Section";

// One event in one layout.
struct Cell {
    constexpr Cell() = default;
    constexpr Cell(uint32_t sub_) : sub(sub_) {}
    constexpr Cell(uint32_t sub_, std::span<const ValueCell> accepted_) : sub(sub_), accepted(accepted_) {}

    uint32_t sub = 0;                     // 0: the layout has no row for the event
    std::span<const ValueCell> accepted;  // empty: the layout's range applies
};

template <std::size_t Columns>
struct Row {
    uint32_t index;  // the member: parameter code = block's first code + index
    KeyNames keys;   // the first is written, every one is read
    std::array<Cell, Columns> cells;
};

template <class... Names>
consteval KeyNames Keys(Names... names)
{
    static_assert(sizeof...(Names) >= 1 && sizeof...(Names) <= KeyNames::kCapacity);
    return KeyNames{{std::string_view(names)...}, sizeof...(Names)};
}

template <const auto& Rows>
consteval std::size_t RowsIn(std::size_t column)
{
    std::size_t count = 0;
    for (const auto& row : Rows)
        if (row.cells[column].sub != 0)
            ++count;
    return count;
}

// The layout of column `Column`: rows in index order, range 0..maximum
// where a cell names no accepted codes.
template <const auto& Rows, std::size_t Column>
consteval std::array<LayoutEntry, RowsIn<Rows>(Column)> EventLayout(uint32_t firstId, uint32_t object, uint32_t maximum)
{
    constexpr std::size_t kCount = RowsIn<Rows>(Column);
    std::array<LayoutEntry, kCount> layout{};
    std::array<bool, kCount + 1> taken{};
    std::size_t at = 0;
    uint32_t previousId = 0;
    for (const auto& row : Rows) {
        const Cell& cell = row.cells[Column];
        if (cell.sub == 0)
            continue;
        if (cell.sub > kCount || taken[cell.sub])
            table_detail::TableError("a column numbers its rows 1 to its row count, each once");
        taken[cell.sub] = true;
        LayoutEntry e;
        e.id = firstId + row.index;
        if (at != 0 && e.id <= previousId)
            table_detail::TableError("rows are listed in index order");
        previousId = e.id;
        e.canObject = object;
        e.serialIndex = object & 0xFF;
        e.access = 3;
        e.canSubIndex = cell.sub;
        e.serialSubIndex = cell.sub;
        e.binding.section = kSection;
        e.binding.keyNames = row.keys;
        if (cell.accepted.empty()) {
            e.binding.validation = check::kRange;
            e.binding.minimum = ValueCell(0u);
            e.binding.maximum = ValueCell(maximum);
        } else {
            e.binding.validation = check::kAccept;
            e.binding.listValues = cell.accepted;
        }
        layout[at++] = e;
    }
    return layout;
}

}  // namespace event_rows
