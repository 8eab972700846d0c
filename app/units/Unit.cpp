/*
 * Does the arithmetic of units, each held as a factor and a list of terms, one per base dimension,
 * whose entries carry exponents. Multiplying combines the factors and merges the exponents;
 * dividing does the same with the exponents negated around the merge. Merging and comparing walk
 * two lists side by side, so terms must stay in ascending base dimension and entries in ascending
 * id, an order that merging preserves. Equality looks at factors and single entries, while
 * compatibility ignores the factors and mostly compares exponent sums per dimension.
 */
#include "app/units/Unit.h"

#include <cmath>
#include <cstddef>
#include <utility>

namespace {

// Exponents closer than this are equal; a sum smaller than this is none.
constexpr double kExponentTolerance = 0.00001;

// Different entries of one dimension count together: exponents 2 and -1 give 1, whatever their
// ids.
double ExponentSum(const UnitTerm& term)
{
    double sum = 0;
    for (const UnitEntry& entry : term.entries)
        sum += entry.exponent;
    return sum;
}

// Compares position by position, which works because both lists are in ascending id.
bool SameEntries(const UnitTerm& a, const UnitTerm& b)
{
    if (a.entries.size() != b.entries.size())
        return false;
    for (std::size_t i = 0; i < a.entries.size(); ++i) {
        if (a.entries[i].entryId != b.entries[i].entryId ||
            std::fabs(static_cast<double>(a.entries[i].exponent) - b.entries[i].exponent) > kExponentTolerance)
            return false;
    }
    return true;
}

// Both lists in ascending entry id; equal ids add their exponents, and an
// entry whose sum cancels is removed.
void MergeEntries(const std::vector<UnitEntry>& source, std::vector<UnitEntry>& target)
{
    // The position only moves forward, since the source ids ascend too. After an erase it already
    // points at the next entry, so it is not advanced there.
    std::size_t pos = 0;
    for (const UnitEntry& entry : source) {
        while (pos < target.size() && target[pos].entryId < entry.entryId)
            ++pos;
        if (pos < target.size() && target[pos].entryId == entry.entryId) {
            target[pos].exponent += entry.exponent;
            if (std::fabs(static_cast<double>(target[pos].exponent)) < kExponentTolerance)
                target.erase(target.begin() + static_cast<std::ptrdiff_t>(pos));
        } else {
            target.insert(target.begin() + static_cast<std::ptrdiff_t>(pos), entry);
            ++pos;
        }
    }
}

}  // namespace

// Factor 0 marks the empty unit; Quantity::ConvertFrom tests for it before dividing.
Unit::Unit() : m_factor(0.0) {}

Unit::Unit(int baseDimension, int entryId) : Unit(baseDimension, entryId, 1.0) {}

Unit::Unit(int baseDimension, int entryId, double factor)
    : m_terms{UnitTerm{baseDimension, {UnitEntry{entryId, 1.0f}}}},
      m_factor(factor)
{
}

void Unit::Assign(const Unit& other)
{
    if (this != &other)
        *this = other;
}

void Unit::MultiplyBy(const Unit& other)
{
    m_factor *= other.m_factor;
    MergeExponents(other, *this);
}

// The product is built in a local unit first, so `out` may be this unit or `other`.
void Unit::Multiply(Unit& out, const Unit& other) const
{
    Unit product(*this);
    product.MultiplyBy(other);
    out = std::move(product);
}

void Unit::DivideBy(const Unit& other)
{
    // Dividing by itself must see the divisor as it was.
    if (&other == this) {
        // The copy has another address, so the nested call takes the normal path.
        const Unit copy(other);
        DivideBy(copy);
        return;
    }
    m_factor /= other.m_factor;
    // Turns the merge's addition into a subtraction: exponent 2 divided by exponent 1 goes to -2,
    // then -1, then 1.
    NegateExponents();
    MergeExponents(other, *this);
    NegateExponents();
}

void Unit::Divide(Unit& out, const Unit& other) const
{
    Unit quotient(*this);
    quotient.DivideBy(other);
    out = std::move(quotient);
}

// Adds the exponents of `other` to `target` and leaves both factors alone; the callers combine
// those themselves.
void Unit::MergeExponents(const Unit& other, Unit& target)
{
    if (&other == &target) {
        // Without the copy, the loop would read entries that it is changing or erasing.
        const Unit copy(other);
        MergeExponents(copy, target);
        return;
    }
    std::vector<UnitTerm>& terms = target.m_terms;
    std::size_t pos = 0;
    for (const UnitTerm& term : other.m_terms) {
        while (pos < terms.size() && terms[pos].baseDimension < term.baseDimension)
            ++pos;
        if (pos < terms.size() && terms[pos].baseDimension == term.baseDimension)
            MergeEntries(term.entries, terms[pos].entries);
        else
            terms.insert(terms.begin() + static_cast<std::ptrdiff_t>(pos), term);
        // A term whose entries have all cancelled is still in the list at this point, so stepping
        // past it is correct. Such terms are removed only after the loop.
        ++pos;
    }
    // An empty term left behind would make Equals see a different number of terms.
    std::erase_if(terms, [](const UnitTerm& t) { return t.entries.empty(); });
}

void Unit::NegateExponents()
{
    for (UnitTerm& term : m_terms) {
        for (UnitEntry& entry : term.entries)
            entry.exponent = -entry.exponent;
    }
}

// The factors must be identical, while exponents may differ by the tolerance.
bool Unit::Equals(const Unit& other) const
{
    if (m_factor != other.m_factor || m_terms.size() != other.m_terms.size())
        return false;
    for (std::size_t i = 0; i < m_terms.size(); ++i) {
        if (m_terms[i].baseDimension != other.m_terms[i].baseDimension || !SameEntries(m_terms[i], other.m_terms[i]))
            return false;
    }
    return true;
}

// Walks both term lists in step. A dimension found on one side only is passed over if its
// exponents cancel: entries with exponents 1 and -1 sum to 0 and do not count. The factors play no
// part, so units of different size can be compatible.
bool Unit::IsCompatible(const Unit& other) const
{
    const std::vector<UnitTerm>& a = m_terms;
    const std::vector<UnitTerm>& b = other.m_terms;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        const UnitTerm& ta = a[i];
        const UnitTerm& tb = b[j];
        if (ta.baseDimension == kBaseDimensionless || tb.baseDimension == kBaseDimensionless) {
            // Dimensionless kinds are told apart by their entries.
            if (ta.baseDimension != tb.baseDimension || !SameEntries(ta, tb))
                return false;
            ++i;
            ++j;
        } else if (ta.baseDimension == tb.baseDimension) {
            if (std::fabs(ExponentSum(ta) - ExponentSum(tb)) > kExponentTolerance)
                return false;
            ++i;
            ++j;
        } else if (ta.baseDimension < tb.baseDimension) {
            // The other list is already past this dimension, so this term has no partner and must
            // sum to zero.
            if (std::fabs(ExponentSum(ta)) >= kExponentTolerance)
                return false;
            ++i;
        } else {
            if (std::fabs(ExponentSum(tb)) >= kExponentTolerance)
                return false;
            ++j;
        }
    }
    // One list has run out, so what remains of the other has no partners; at most one of these two
    // loops does any work.
    for (; i < a.size(); ++i) {
        if (std::fabs(ExponentSum(a[i])) > kExponentTolerance)
            return false;
    }
    for (; j < b.size(); ++j) {
        if (std::fabs(ExponentSum(b[j])) > kExponentTolerance)
            return false;
    }
    return true;
}
