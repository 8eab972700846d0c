#pragma once

#include <cstdint>
#include <string>

namespace qvx_drive {

// The drive's parameter access as the transfers see it. Codes address one
// parameter (parameter class in bits 16 to 23, index in bits 0 to 15) or a
// whole parameter class (bit 30 set). Every operation answers true on
// success; a failed call to the server may throw from the implementation,
// and that exception passes through the transfers unchanged.
class IParamTransfer {
public:
    virtual bool IsConnected() = 0;
    virtual bool IsAvailable(int code) = 0;
    virtual bool GetParameterString(int code, std::string& text) = 0;
    // The value in drive units from the server's cache; on failure `value`
    // is not to be used.
    virtual bool GetParameterValueDouble(int code, double& value) = 0;
    virtual bool GetParameterValueFloat(int code, float& value) = 0;
    virtual bool GetParameterValueInt(int code, int& value) = 0;
    virtual bool GetParameterValueLongLong(int code, int64_t& value) = 0;
    virtual bool GetFaultActionsAvailable(int code, int& mask) = 0;
    // The sets store into the server's cache only.
    virtual bool SetParameterString(int code, const std::string& text) = 0;
    virtual bool SetParameterValueDouble(int code, double value) = 0;
    virtual bool SetParameterValueFloat(int code, float value) = 0;
    virtual bool SetParameterValueInt(int code, int value) = 0;
    virtual bool SetParameterValueLongLong(int code, int64_t value) = 0;
    // Sends the cached value (or the whole class) to the drive; true also
    // when no drive is connected.
    virtual bool WriteParameterToDrive(int code, bool verified) = 0;
    // Reads the parameter (or whole class) into the server's cache; true
    // also when no drive is connected.
    virtual bool ReadParameterFromDrive(int code, bool verified) = 0;
    // Why the last write that answered false failed, in the user's words,
    // with the server's status where it gave one ("" when none is known);
    // taking it clears it.
    virtual std::string TakeWriteFailure() { return {}; }
    // Waits until the drive has answered the writes sent without a ticket
    // since the last call, and tells whether they all reached it; `reason`
    // says why not. True without such writes and without a drive.
    virtual bool ConfirmWrites(std::string& reason)
    {
        reason.clear();
        return true;
    }

protected:
    ~IParamTransfer() = default;
};

}  // namespace qvx_drive
