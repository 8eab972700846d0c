/*
 * Stands in for a drive's parameter access, with values kept in a map by code and tests choosing
 * which codes are available, fail or throw. Getters, setters, reads and writes pass through Enter,
 * which logs the call and settles its outcome before a value is touched, so refused calls are in
 * the log too. Failures and throws are kept per code and operation: a code whose read fails can
 * still be set.
 */
#include "FakeParamTransfer.h"

#include "platform/com/ComError.h"

namespace qvx_test {

void FakeParamTransfer::Define(int code, Value value)
{
    // Overrides an earlier SetAvailable(code, false), but leaves armed failures and throws in
    // place.
    m_values[code] = std::move(value);
    m_available[code] = true;
}

void FakeParamTransfer::SetAvailable(int code, bool available)
{
    m_available[code] = available;
}

void FakeParamTransfer::Fail(int code, Operation operation, bool fail)
{
    m_failures[{code, operation}] = fail;
}

void FakeParamTransfer::Throw(int code, Operation operation, long hr)
{
    // The entry stays armed: each later matching call throws, and ClearLog does not remove it.
    m_throws[{code, operation}] = hr;
}

std::optional<FakeParamTransfer::Value> FakeParamTransfer::Cached(int code) const
{
    const auto found = m_values.find(code);
    if (found == m_values.end())
        return std::nullopt;
    return found->second;
}

double FakeParamTransfer::CachedNumber(int code) const
{
    const auto value = Cached(code);
    // A missing value and a text both give 0.0, so use Cached where a stored zero must be told
    // from them.
    if (!value)
        return 0.0;
    return std::visit(
        [](const auto& v) -> double {
            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>)
                return 0.0;
            else
                return static_cast<double>(v);
        },
        *value);
}

std::vector<FakeParamTransfer::Call> FakeParamTransfer::Calls(Operation operation) const
{
    std::vector<Call> calls;
    for (const Call& call : m_log) {
        if (call.operation == operation)
            calls.push_back(call);
    }
    return calls;
}

void FakeParamTransfer::ClearLog()
{
    // Values, availability and armed failures stay, so a test can count calls afresh in the same
    // setup.
    m_log.clear();
    m_sent.clear();
}

bool FakeParamTransfer::Available(int code) const
{
    // An explicit setting wins. Otherwise a code with bit 0x40000000, such as the group
    // 0x406F0000, counts as available, while a plain code such as 0x6F0005 has to be defined
    // first.
    const auto found = m_available.find(code);
    if (found != m_available.end())
        return found->second;
    return (code & 0x40000000) != 0;
}

bool FakeParamTransfer::Enter(Operation operation, int code, double value, const std::string& text, bool verified)
{
    // Logged first, so that refused and throwing calls can be counted. An armed throw comes before
    // the availability check and before an armed failure.
    m_log.push_back(Call{operation, code, value, text, verified});
    const auto thrown = m_throws.find({code, operation});
    if (thrown != m_throws.end())
        throw qvx::com::_com_error(static_cast<HRESULT>(thrown->second));
    if (!Available(code))
        return false;
    const auto failed = m_failures.find({code, operation});
    return failed == m_failures.end() || !failed->second;
}

bool FakeParamTransfer::IsConnected()
{
    m_log.push_back(Call{kIsConnected, 0, 0.0, {}, false});
    // Filed under code 0, so Throw(0, kIsConnected, hr) arms this one.
    const auto thrown = m_throws.find({0, kIsConnected});
    if (thrown != m_throws.end())
        throw qvx::com::_com_error(static_cast<HRESULT>(thrown->second));
    return m_connected;
}

bool FakeParamTransfer::IsAvailable(int code)
{
    return Enter(kIsAvailable, code);
}

template <class T>
bool FakeParamTransfer::GetNumber(int code, T& value)
{
    const auto found = m_values.find(code);
    // Fails for a text and for a code that is available but has no value. Numbers are converted
    // with a plain cast, so 0.5 read as an int gives 0.
    if (found == m_values.end() || std::holds_alternative<std::string>(found->second))
        return false;
    value = std::visit(
        [](const auto& v) -> T {
            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>)
                return T{};
            else
                return static_cast<T>(v);
        },
        found->second);
    return true;
}

bool FakeParamTransfer::GetParameterString(int code, std::string& text)
{
    if (!Enter(kGetString, code))
        return false;
    const auto found = m_values.find(code);
    if (found == m_values.end() || !std::holds_alternative<std::string>(found->second))
        return false;
    text = std::get<std::string>(found->second);
    return true;
}

bool FakeParamTransfer::GetParameterValueDouble(int code, double& value)
{
    return Enter(kGetDouble, code) && GetNumber(code, value);
}

bool FakeParamTransfer::GetParameterValueFloat(int code, float& value)
{
    return Enter(kGetFloat, code) && GetNumber(code, value);
}

bool FakeParamTransfer::GetParameterValueInt(int code, int& value)
{
    return Enter(kGetInt, code) && GetNumber(code, value);
}

bool FakeParamTransfer::GetParameterValueLongLong(int code, int64_t& value)
{
    return Enter(kGetLongLong, code) && GetNumber(code, value);
}

bool FakeParamTransfer::GetFaultActionsAvailable(int code, int& mask)
{
    return Enter(kGetFaultActions, code) && GetNumber(code, mask);
}

bool FakeParamTransfer::SetParameterString(int code, const std::string& text)
{
    if (!Enter(kSetString, code, 0.0, text))
        return false;
    m_values[code] = text;
    return true;
}

bool FakeParamTransfer::SetParameterValueDouble(int code, double value)
{
    if (!Enter(kSetDouble, code, value))
        return false;
    m_values[code] = value;
    return true;
}

bool FakeParamTransfer::SetParameterValueFloat(int code, float value)
{
    if (!Enter(kSetFloat, code, value))
        return false;
    m_values[code] = value;
    return true;
}

bool FakeParamTransfer::SetParameterValueInt(int code, int value)
{
    if (!Enter(kSetInt, code, value))
        return false;
    m_values[code] = value;
    return true;
}

bool FakeParamTransfer::SetParameterValueLongLong(int code, int64_t value)
{
    // The log keeps a double, which is exact for integers up to 2^53; the map keeps the full
    // integer.
    if (!Enter(kSetLongLong, code, static_cast<double>(value)))
        return false;
    m_values[code] = value;
    return true;
}

bool FakeParamTransfer::WriteParameterToDrive(int code, bool verified)
{
    if (!Enter(kWrite, code, 0.0, {}, verified))
        return false;
    // Without a connection the write still returns true, but the code is not listed as sent.
    if (m_connected)
        m_sent.push_back(code);
    return true;
}

bool FakeParamTransfer::ReadParameterFromDrive(int code, bool verified)
{
    // Changes no stored value: the getters go on answering from the map.
    return Enter(kRead, code, 0.0, {}, verified);
}

}  // namespace qvx_test
