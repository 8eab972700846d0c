#pragma once

#include "TransferTestRig.h"

#include "app/model/DriveModel.h"

#include <vector>

namespace qvx_drive::test {

// The sets and writes among the fake's calls: what reached the server's
// cache and the drive, in order.
inline std::vector<Fake::Call> SentCalls(const Fake& fake)
{
    std::vector<Fake::Call> sent;
    for (const Fake::Call& call : fake.Log()) {
        if (call.operation == Fake::kSetInt || call.operation == Fake::kSetDouble ||
            call.operation == Fake::kSetFloat || call.operation == Fake::kWrite)
            sent.push_back(call);
    }
    return sent;
}

// The sets and writes equal the expected calls, in order (gets, availability
// questions and reads are left out).
inline void ExpectSent(const Fake& fake, const std::vector<ExpectedCall>& expected)
{
    const std::vector<Fake::Call> log = SentCalls(fake);
    bool same = log.size() == expected.size();
    for (std::size_t i = 0; same && i < log.size(); ++i) {
        same = log[i].operation == expected[i].operation && log[i].code == expected[i].code &&
               (!expected[i].checkValue || log[i].value == expected[i].value) &&
               (expected[i].verified < 0 || log[i].verified == (expected[i].verified == 1));
    }
    if (!same) {
        std::vector<Fake::Call> wanted;
        for (const ExpectedCall& call : expected)
            wanted.push_back(Fake::Call{call.operation, call.code, call.value, {}, call.verified == 1});
        ADD_FAILURE() << "sent:\n" << Describe(log) << "expected:\n" << Describe(wanted);
    }
}

// The codes of the sets, in order.
inline std::vector<int> SetCodes(const Fake& fake)
{
    std::vector<int> codes;
    for (const Fake::Call& call : SentCalls(fake)) {
        if (call.operation != Fake::kWrite)
            codes.push_back(call.code);
    }
    return codes;
}

inline void GiveBoard(DriveModel& model, double switchingFrequency, double peakCurrent, double continuousCurrent = 0.0)
{
    PowerBoard& board = model.GetPowerStage().GetPowerBoard();
    board.SetSwitchingFrequency(switchingFrequency);
    board.SetRatedPeakCurrent(peakCurrent);
    board.SetRatedContinuousCurrent(continuousCurrent);
}

// Both models get the same board ratings.
class LoopRig : public TransferRig {
protected:
    void GiveBoards(double switchingFrequency, double peakCurrent, double continuousCurrent = 0.0)
    {
        GiveBoard(drive, switchingFrequency, peakCurrent, continuousCurrent);
        GiveBoard(edited, switchingFrequency, peakCurrent, continuousCurrent);
    }
};

}  // namespace qvx_drive::test
