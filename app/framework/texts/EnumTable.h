#pragma once

// A fixed list of choices of an enumerated field, in the order a combo box
// offers them. The tables of this folder are function-local statics: each is
// built the first time it is asked for (BuildTextTables asks for every one at
// start) and destroyed at exit, so none depends on the order in which other
// source files are initialised.

#include <array>
#include <cstddef>

#include "app/framework/editing/QVXDataEditor.h"

template <std::size_t N>
using EnumTable = std::array<QVXDataEditor::EnumEntry, N>;

// Appends the table's entries, in table order, to an editor's entry list.
template <std::size_t N>
void AppendEnumEntries(const EnumTable<N>& table, QVXDataEditor::EnumEntries& entries)
{
    entries.insert(entries.end(), table.begin(), table.end());
}
