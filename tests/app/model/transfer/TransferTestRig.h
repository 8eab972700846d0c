/*
 * Shared support for tests that check the exact calls a transfer makes on its parameter interface.
 * A test lists the expected calls with the small builders, and ExpectCalls compares them in order
 * with the log of the recording fake, printing both lists when they differ. TransferRig supplies
 * the fake and the two models that such transfers work on.
 */
#pragma once

#include "fakes/FakeParamTransfer.h"

#include "app/model/DriveModel.h"
#include "app/units/UnitDefinitions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace qvx_drive::test {

using Op = qvx_test::FakeParamTransfer::Operation;
using Fake = qvx_test::FakeParamTransfer;

// One expected call of the recording fake: operation, code and, for sets,
// the value (checked when `checkValue`); for writes and reads whether they
// are verified (checked when `verified` is 0 or 1).
struct ExpectedCall {
    Op operation;
    int code;
    double value = 0.0;
    bool checkValue = false;
    int verified = -1;
};

inline ExpectedCall SetInt(int code, double value)
{
    return {Fake::kSetInt, code, value, true};
}
inline ExpectedCall SetDouble(int code, double value)
{
    return {Fake::kSetDouble, code, value, true};
}
inline ExpectedCall SetFloat(int code, double value)
{
    return {Fake::kSetFloat, code, value, true};
}
inline ExpectedCall Call(Op operation, int code)
{
    return {operation, code};
}
inline ExpectedCall Write(int code, bool verified)
{
    return {Fake::kWrite, code, 0.0, false, verified ? 1 : 0};
}

inline const char* OpName(Op op)
{
    // The names are looked up by the numeric value of the operation, so their order has to follow
    // the fake's enumeration. A new operation needs its name at the same position.
    static const char* names[] = {"IsConnected", "IsAvailable", "GetString",       "GetDouble", "GetFloat",
                                  "GetInt",      "GetLongLong", "GetFaultActions", "SetString", "SetDouble",
                                  "SetFloat",    "SetInt",      "SetLongLong",     "Write",     "Read"};
    return op < Fake::kOperationCount ? names[op] : "?";
}

inline std::string Describe(const std::vector<Fake::Call>& log)
{
    std::string text;
    char line[96];
    for (const Fake::Call& call : log) {
        std::snprintf(line, sizeof line, "  %s(0x%X, %g%s)\n", OpName(call.operation), call.code, call.value,
                      call.operation == Fake::kWrite || call.operation == Fake::kRead
                          ? (call.verified ? ", verified" : ", unverified")
                          : "");
        text += line;
    }
    return text;
}

// The fake's whole log equals the expected calls, in order.
inline void ExpectCalls(const Fake& fake, const std::vector<ExpectedCall>& expected)
{
    const auto& log = fake.Log();
    bool same = log.size() == expected.size();
    // The length is compared first, so the index is valid in both lists, and the loop stops at the
    // first difference. Values are compared exactly, without a tolerance.
    for (std::size_t i = 0; same && i < log.size(); ++i) {
        same = log[i].operation == expected[i].operation && log[i].code == expected[i].code &&
               (!expected[i].checkValue || log[i].value == expected[i].value) &&
               (expected[i].verified < 0 || log[i].verified == (expected[i].verified == 1));
    }
    if (!same) {
        // The expected calls are turned into the fake's own type so that both lists print alike. A
        // value that was not to be checked shows as 0, and an unchecked verified flag as
        // unverified, so a difference there need not be the cause of the failure.
        std::vector<Fake::Call> wanted;
        for (const ExpectedCall& call : expected)
            wanted.push_back(Fake::Call{call.operation, call.code, call.value, {}, call.verified == 1});
        ADD_FAILURE() << "calls made:\n" << Describe(log) << "calls expected:\n" << Describe(wanted);
    }
}

// The recording fake and the drive's two models.
class TransferRig : public ::testing::Test {
protected:
    // The unit registry must be filled before units are looked up. A derived fixture that
    // overrides SetUp has to call this one first.
    void SetUp() override { DefineUnits(); }

    Fake fake;
    DriveModel drive;
    DriveModel edited;
};

}  // namespace qvx_drive::test
