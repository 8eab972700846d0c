#pragma once

#include "app/model/motion/PathKnot.h"

#include <memory>
#include <string>
#include <vector>

namespace qvx_drive {
class DynMove;
class Move;
}  // namespace qvx_drive

namespace qvx_path {
class PathSolver;
}

namespace kv_ii {

class ICalculatorUnits;

using MarkerSet = std::vector<qvx_path::PathSample>;

// Turns one move and the conditions kept in its display-only values (a
// start position, a capture distance, a plot time) into motion profiles
// and marker points for the move-calculation dialog. The move is not
// owned; the profiles are, until the next calculation.
class MoveCalculator {
public:
    explicit MoveCalculator(ICalculatorUnits* units) : m_units(units) {}
    MoveCalculator(const MoveCalculator&) = delete;
    MoveCalculator& operator=(const MoveCalculator&) = delete;
    virtual ~MoveCalculator() = default;

    // Adopts a move this calculator accepts; another is refused (false)
    // and the move kept.
    bool SetMove(qvx_drive::Move* move);
    qvx_drive::Move* GetMove() const { return m_move; }
    virtual bool Accepts(const qvx_drive::Move* move) const = 0;
    // The dialog template of the condition form; 0 for none.
    virtual int GetConditionFormId() const = 0;
    // Completes default conditions; whether a calculation can run.
    virtual bool Prepare() = 0;
    // Clears and rebuilds every profile; false for a move that is not
    // valid (with empty profiles) or a solver that fails.
    virtual bool Calculate() = 0;
    virtual int GetProfileCount() const = 0;
    virtual const qvx_path::KnotList* GetProfile(int index) const = 0;
    virtual std::string GetProfileName(int index) const = 0;
    virtual int GetMarkerSetCount() const { return 0; }
    virtual const MarkerSet* GetMarkerSet(int) const { return nullptr; }
    virtual std::string GetMarkerSetName(int) const { return {}; }
    virtual int GetMarkerSetStyle(int) const { return -1; }

    // A position between drive and user units.
    double ToUserPosition(double value, bool toUser) const;
    // A profile velocity in user units.
    double ToUserVelocity(double value) const;

protected:
    ICalculatorUnits* m_units;
    qvx_drive::Move* m_move = nullptr;
};

// The calculator of the move: absolute, relative and registration indexes
// and jogs; null for rotary indexes and anything else.
std::unique_ptr<MoveCalculator> CreateMoveCalculator(qvx_drive::Move* move, ICalculatorUnits* units);
// The S-curve solver when the jerk is not 0 and J*V / (A + D)^2 is at most
// 1000, else the trapezoid solver; with the move's limits or with V given.
std::unique_ptr<qvx_path::PathSolver> CreateProfileSolver(const qvx_drive::DynMove& move);
std::unique_ptr<qvx_path::PathSolver> CreateProfileSolver(double velocity, double acceleration, double deceleration,
                                                          double jerk);

}  // namespace kv_ii
