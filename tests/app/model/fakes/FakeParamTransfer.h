#pragma once

#include "app/model/transfer/IParamTransfer.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace qvx_test {

// A recording stand-in for the drive adapter's parameter access: a cache of
// values per code, availability, injected failures or COM errors per
// operation, a connected flag, and a log of every call in order.
// Single codes are available once defined; whole-class codes (bit 30) are
// available unless marked otherwise. Like the adapter, every typed operation
// and the writes fail for a code that is not available.
class FakeParamTransfer : public qvx_drive::IParamTransfer {
public:
    enum Operation {
        kIsConnected,
        kIsAvailable,
        kGetString,
        kGetDouble,
        kGetFloat,
        kGetInt,
        kGetLongLong,
        kGetFaultActions,
        kSetString,
        kSetDouble,
        kSetFloat,
        kSetInt,
        kSetLongLong,
        kWrite,
        kRead,
        kOperationCount
    };
    using Value = std::variant<int, int64_t, double, float, std::string>;

    struct Call {
        Operation operation;
        int code;
        double value;      // numeric value of a set, 0 otherwise
        std::string text;  // text of a string set
        bool verified;     // of a write or read
    };

    virtual ~FakeParamTransfer() = default;

    // The code becomes available with this cached value.
    void Define(int code, Value value);
    void SetAvailable(int code, bool available);
    void SetConnected(bool connected) { m_connected = connected; }
    // Makes the operation answer false for the code.
    void Fail(int code, Operation operation, bool fail = true);
    // Makes the operation throw qvx::com::_com_error(hr) for the code.
    void Throw(int code, Operation operation, long hr);

    std::optional<Value> Cached(int code) const;
    double CachedNumber(int code) const;
    // Codes that reached the drive (successful writes while connected).
    const std::vector<int>& Sent() const { return m_sent; }
    const std::vector<Call>& Log() const { return m_log; }
    // The logged calls of one operation.
    std::vector<Call> Calls(Operation operation) const;
    void ClearLog();

    bool IsConnected() override;
    bool IsAvailable(int code) override;
    bool GetParameterString(int code, std::string& text) override;
    bool GetParameterValueDouble(int code, double& value) override;
    bool GetParameterValueFloat(int code, float& value) override;
    bool GetParameterValueInt(int code, int& value) override;
    bool GetParameterValueLongLong(int code, int64_t& value) override;
    bool GetFaultActionsAvailable(int code, int& mask) override;
    bool SetParameterString(int code, const std::string& text) override;
    bool SetParameterValueDouble(int code, double value) override;
    bool SetParameterValueFloat(int code, float value) override;
    bool SetParameterValueInt(int code, int value) override;
    bool SetParameterValueLongLong(int code, int64_t value) override;
    bool WriteParameterToDrive(int code, bool verified) override;
    bool ReadParameterFromDrive(int code, bool verified) override;

private:
    // Logs the call, throws when asked; false when the code is unavailable
    // or the operation fails for it.
    bool Enter(Operation operation, int code, double value = 0.0, const std::string& text = {}, bool verified = false);
    bool Available(int code) const;
    template <class T>
    bool GetNumber(int code, T& value);

    bool m_connected = true;
    std::map<int, Value> m_values;
    std::map<int, bool> m_available;
    std::map<std::pair<int, int>, bool> m_failures;
    std::map<std::pair<int, int>, long> m_throws;
    std::vector<Call> m_log;
    std::vector<int> m_sent;
};

}  // namespace qvx_test
