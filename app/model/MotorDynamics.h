#pragma once

#include <cstdint>

namespace qvx_drive::Motor {

enum DynamicsKind : int32_t {
    kDynamicsMagnet = 0,            // permanent magnet
    kDynamicsInductionCircuit = 1,  // induction, by its equivalent circuit
    kDynamicsInductionPower = 2,    // induction, by its name-plate power data
};

// The motor's electrical model. Every kind starts with 4 poles and all other
// values 0. The owner holds the concrete object through this base and
// destroys it through it.
class Dynamics {
public:
    Dynamics(const Dynamics&) = delete;
    Dynamics& operator=(const Dynamics&) = delete;
    virtual ~Dynamics() = default;

    virtual int32_t GetKind() const = 0;
    // Same kind and every value equal.
    virtual bool Equals(const Dynamics& other) const = 0;
    // Copies the values this kind shares with the other's kind.
    virtual void CopyFrom(const Dynamics& other) = 0;
    virtual double GetResistance() const = 0;
    virtual double GetInductance() const = 0;

    double GetPoles() const { return m_poles; }
    void SetPoles(double poles) { m_poles = poles; }

protected:
    Dynamics() = default;

    double m_poles = 4.0;
};

}  // namespace qvx_drive::Motor
