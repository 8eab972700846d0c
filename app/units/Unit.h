#pragma once

#include <vector>

// Base dimensions of a unit's terms.
enum BaseDimension : int {
    kBaseDimensionless = 0,  // ratio, count: the entry id says which kind
    kBaseAngle = 1,          // radian
    kBaseLength = 2,         // metre
    kBaseTime = 3,           // second
    kBaseCurrent = 4,        // ampere
    kBaseMass = 5,           // kilogram
    kBaseTemperature = 6,    // degree Celsius
};

// One power of one named unit.
struct UnitEntry {
    int entryId;  // id of the named unit that contributes the power
    float exponent;
};

// All powers in one base dimension, in ascending entry id, ids unique.
struct UnitTerm {
    int baseDimension;
    std::vector<UnitEntry> entries;
};

// A product of powers of named units with one factor to the base units.
// The entries of a dimension keep the history of the unit (inch times foot
// stays inch times foot); the dimension itself is the sum of their exponents.
class Unit {
public:
    // No terms, factor 0.
    Unit();
    Unit(const Unit& other) = default;
    Unit& operator=(const Unit& other) = default;
    // One term with one entry of exponent 1.
    Unit(int baseDimension, int entryId);
    Unit(int baseDimension, int entryId, double factor);
    ~Unit() = default;

    void Assign(const Unit& other);

    double ToBase(double value) const { return value * m_factor; }
    double FromBase(double value) const { return value / m_factor; }

    void MultiplyBy(const Unit& other);
    void Multiply(Unit& out, const Unit& other) const;
    void DivideBy(const Unit& other);
    void Divide(Unit& out, const Unit& other) const;

    // Adds other's exponents to target's; entries and terms that cancel to
    // within 0.00001 disappear.
    static void MergeExponents(const Unit& other, Unit& target);

    // Same factor (as doubles) and the same terms and entries, exponents
    // within 0.00001.
    bool Equals(const Unit& other) const;
    // Both measure the same kind of quantity, whatever their factors.
    bool IsCompatible(const Unit& other) const;
    bool HasSameDimension(const Unit& other) const { return IsCompatible(other); }

    const std::vector<UnitTerm>& GetTerms() const { return m_terms; }
    double GetFactor() const { return m_factor; }

private:
    friend class UnitTestAccess;  // builds units with arbitrary exponents in tests

    void NegateExponents();

    std::vector<UnitTerm> m_terms;  // ascending base dimension, unique
    double m_factor;
};
