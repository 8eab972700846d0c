#pragma once

#include "app/units/Unit.h"

#include <sstream>
#include <string>

// A unit's terms as text: "base{id:exponent ...}" per term, for example
// "2{17:1 18:1} 3{4:-2} 5{7:1}" for a length of inch times foot per second
// squared times slug.
inline std::string Describe(const Unit& unit)
{
    std::ostringstream out;
    for (const UnitTerm& term : unit.GetTerms()) {
        if (out.tellp() > 0)
            out << ' ';
        out << term.baseDimension << '{';
        for (std::size_t i = 0; i < term.entries.size(); ++i)
            out << (i ? " " : "") << term.entries[i].entryId << ':' << term.entries[i].exponent;
        out << '}';
    }
    return out.str();
}
