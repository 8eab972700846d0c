/*
 * Wraps single parameter operations of the drive-access server as free functions, so that the
 * motor objects need no COM handling of their own. A getter passes the address of a local result
 * through the server call, lets Check turn a failed HRESULT into an exception, and returns the
 * local. Nothing is kept between two calls, so a sequence such as a set followed by a block write
 * is held together by the caller's order alone.
 */
#include "app/motor/ServerCalls.h"

#include "app/framework/editing/EditingServices.h"
#include "platform/com/ComBSTR.h"
#include "platform/com/ComError.h"
#include "platform/com/TextConversion.h"

namespace {

void Check(HRESULT hr)
{
    qvx::com::ThrowIfFailed(hr, IID_IPellix);
}

}  // namespace

PARAMETER_ERRORS SetParameterString(IPellix* pellix, LONG code, const std::string& text)
{
    if (pellix == nullptr)
        _com_issue_errorex(E_POINTER, nullptr, IID_IPellix);
    // The converted text belongs to this local, which frees the BSTR when the function ends, also
    // when Check throws.
    CComBSTR owned(qvx::com::cp1252ToUtf16(text));
    PARAMETER_ERRORS error = PARAMETER_ERRORS(0);
    Check(pellix->SetParameterString(code, owned, &error));
    return error;
}

namespace qvx_motor {

CComPtr<IPellix> AcquirePellix()
{
    CComPtr<IPellix> pellix;
    // Missing editing services and services that leave the pointer empty both end in the one test
    // below.
    if (IEditingServices* services = GetEditingServices())
        services->GetPellix(pellix);
    if (!pellix)
        _com_issue_errorex(E_POINTER, nullptr, IID_IPellix);
    return pellix;
}

LONG GetInt(LONG code)
{
    LONG value = 0;
    PARAMETER_ERRORS error = PARAMETER_ERRORS(0);
    Check(AcquirePellix()->GetParameterValueInt(code, &value, &error));
    return value;
}

void SetInt(LONG code, LONG value)
{
    PARAMETER_ERRORS error = PARAMETER_ERRORS(0);
    Check(AcquirePellix()->SetParameterValueInt(code, value, &error));
}

double GetDouble(LONG code)
{
    DOUBLE value = 0.0;
    PARAMETER_ERRORS error = PARAMETER_ERRORS(0);
    Check(AcquirePellix()->GetParameterValueDouble(code, &value, &error));
    return value;
}

void SetDouble(LONG code, double value)
{
    PARAMETER_ERRORS error = PARAMETER_ERRORS(0);
    Check(AcquirePellix()->SetParameterValueDouble(code, value, &error));
}

float GetFloat(LONG code)
{
    FLOAT value = 0.0f;
    PARAMETER_ERRORS error = PARAMETER_ERRORS(0);
    Check(AcquirePellix()->GetParameterValueFloat(code, &value, &error));
    return value;
}

void SetFloat(LONG code, float value)
{
    PARAMETER_ERRORS error = PARAMETER_ERRORS(0);
    Check(AcquirePellix()->SetParameterValueFloat(code, value, &error));
}

std::string GetString(LONG code)
{
    CComBSTR text;
    PARAMETER_ERRORS error = PARAMETER_ERRORS(0);
    Check(AcquirePellix()->GetParameterString(code, &text, &error));
    // A drive text ends at its first NUL.
    std::u16string_view view = text.View();
    // Without a NUL, find gives npos and substr keeps the whole text; "AB", NUL, "CD" is cut to
    // "AB".
    view = view.substr(0, view.find(u'\0'));
    return qvx::com::utf16ToCp1252(view);
}

void SetString(LONG code, const std::string& text)
{
    SetParameterString(AcquirePellix(), code, text);
}

bool IsAvailable(LONG code)
{
    LONG result = 0;
    Check(AcquirePellix()->IsAvailable(code, &result));
    return result != 0;
}

bool IsConnected()
{
    LONG status = 0;
    Check(AcquirePellix()->GetConnectionStatus(&status));
    return status != 0;
}

void CommandDisableBridge()
{
    Check(AcquirePellix()->CommandDisableBridge());
}

void WriteParameter(LONG code)
{
    LONG result = 0;
    Check(AcquirePellix()->WriteParameterToDrive(code, &result));
}

void ReadParameter(LONG code)
{
    LONG result = 0;
    Check(AcquirePellix()->ReadParameterFromDrive(static_cast<ULONG>(code), &result));
}

void WriteVerifiedAndWait(ULONG code, ULONG timeoutMs)
{
    ULONG ticket = 0;
    LONG result = 0;
    // The ticket filled here ties the wait below to this write, so the two calls must stay in this
    // order.
    Check(AcquirePellix()->WriteParameterVerifiedToDrive(code, &ticket, &result));
    ULONG status = 0;
    ULONG sent = 0;
    Check(AcquirePellix()->MessageVerifiedSentStatus(ticket, &status, timeoutMs, &sent));
}

}  // namespace qvx_motor
