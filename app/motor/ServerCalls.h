#pragma once

// The motor objects' calls of the drive-access server. Each call takes a new
// reference to the application's server (through the editing services) and
// releases it afterwards; a missing server raises _com_error with E_POINTER
// and a failed HRESULT raises it with the code and IPellix's interface id.
// The PARAMETER_ERRORS results are not examined. Every get starts from 0 or
// an empty text, so a value the server does not fill reads as that.
//
// Texts are the drive's single-byte Windows-1252 texts.

#include <cstdint>
#include <string>

#include "interfaces/IPellix.h"
#include "platform/com/ComPtr.h"

// Stores a text parameter: the text goes to the server as a BSTR; a failed
// HRESULT raises _com_error. Returns the server's PARAMETER_ERRORS answer.
PARAMETER_ERRORS SetParameterString(IPellix* pellix, LONG code, const std::string& text);

namespace qvx_motor {

// A new reference to the application's server; throws without one.
CComPtr<IPellix> AcquirePellix();

LONG GetInt(LONG code);
void SetInt(LONG code, LONG value);
double GetDouble(LONG code);
void SetDouble(LONG code, double value);
float GetFloat(LONG code);
void SetFloat(LONG code, float value);
std::string GetString(LONG code);
void SetString(LONG code, const std::string& text);
bool IsAvailable(LONG code);
// Whether a drive is connected (GetConnectionStatus not 0).
bool IsConnected();
// Commands the drive's power bridge off.
void CommandDisableBridge();
// Queues a write of the parameter, or with bit 30 of its whole block.
void WriteParameter(LONG code);
// Queues a read of the parameter (or its block) from the drive.
void ReadParameter(LONG code);
// Queues a verified write of a block and waits up to `timeoutMs` for its
// answer; neither the result nor the status is examined.
void WriteVerifiedAndWait(ULONG code, ULONG timeoutMs);

}  // namespace qvx_motor
