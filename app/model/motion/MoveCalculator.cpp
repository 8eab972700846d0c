/*
 * Picks the calculator class that fits a move and the solver that fits its limits, and converts
 * profile values to user units. CreateMoveCalculator hands the move to the new calculator through
 * SetMove, so a calculator it returns has already accepted its move. Without a units object, the
 * conversions return values unchanged.
 */
#include "app/model/motion/MoveCalculator.h"

#include "app/model/motion/AbsoluteIndexCalculator.h"
#include "app/model/motion/AccelDecelSolver.h"
#include "app/model/motion/DynMove.h"
#include "app/model/motion/ICalculatorUnits.h"
#include "app/model/motion/Index.h"
#include "app/model/motion/JogCalculator.h"
#include "app/model/motion/RegistrationIndexCalculator.h"
#include "app/model/motion/RelativeIndexCalculator.h"
#include "app/model/motion/SCurveSolver.h"

namespace kv_ii {

bool MoveCalculator::SetMove(qvx_drive::Move* move)
{
    if (!Accepts(move))
        return false;
    m_move = move;
    return true;
}

double MoveCalculator::ToUserPosition(double value, bool toUser) const
{
    return m_units ? m_units->ConvertPosition(value, toUser) : value;
}

// The value goes to user units, back through ToDrivePosition, and then from a position rate to a
// velocity.
double MoveCalculator::ToUserVelocity(double value) const
{
    const double position = ToUserPosition(value, true);
    return m_units ? m_units->PositionRateToVelocity(m_units->ToDrivePosition(position)) : position;
}

std::unique_ptr<MoveCalculator> CreateMoveCalculator(qvx_drive::Move* move, ICalculatorUnits* units)
{
    std::unique_ptr<MoveCalculator> calculator;
    if (move == nullptr)
        return calculator;
    if (move->GetMoveKind() == qvx_drive::Move::kJogMove) {
        calculator = std::make_unique<JogCalculator>(units);
    } else if (const auto* index = dynamic_cast<const qvx_drive::Index*>(move)) {
        switch (index->GetIndexType()) {
        case qvx_drive::Index::kAbsolute:
            calculator = std::make_unique<AbsoluteIndexCalculator>(units);
            break;
        case qvx_drive::Index::kRelative:
            calculator = std::make_unique<RelativeIndexCalculator>(units);
            break;
        case qvx_drive::Index::kRegistration:
            calculator = std::make_unique<RegistrationIndexCalculator>(units);
            break;
        default:
            break;
        }
    }
    // A calculator that refuses the move is dropped, so the caller gets null and not one without a
    // move.
    if (calculator && !calculator->SetMove(move))
        calculator.reset();
    return calculator;
}

std::unique_ptr<qvx_path::PathSolver> CreateProfileSolver(double V, double A, double D, double J)
{
    // With V = 100 and A = D = 50 the divisor is 10000: J = 10000 gives 100 and the S-curve, J =
    // 200000 gives 2000 and the trapezoid. Testing J first skips the division for a zero jerk.
    if (J != 0.0 && J * V / ((A + D) * (A + D)) <= 1000.0)
        return std::make_unique<qvx_path::SCurveSolver>(V, A, D, J);
    return std::make_unique<qvx_path::AccelDecelSolver>(V, A, D);
}

std::unique_ptr<qvx_path::PathSolver> CreateProfileSolver(const qvx_drive::DynMove& move)
{
    return CreateProfileSolver(move.GetVelocity(), move.GetAcceleration(), move.GetDeceleration(), move.GetJerk());
}

}  // namespace kv_ii
