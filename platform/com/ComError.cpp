/*
 * Turns failed HRESULTs into exceptions that carry a readable text. _com_issue_error goes through
 * _com_issue_errorex, which decides whether the thread's error information belongs to the failure
 * and then throws; the exception's constructor settles the text once. That text is the server's
 * description if it gives one, else the fixed entry for the code, else the code in hexadecimal.
 */
#include "platform/com/ComError.h"

#include <cstdio>

namespace qvx::com {

// m_what comes last because Description reads m_hr and m_info, which must be set by then. Storing
// the text lets what() return a pointer that stays valid as long as the exception is unchanged.
_com_error::_com_error(HRESULT hr, IErrorInfo* perrinfo, const IID& iid)
    : m_hr(hr),
      m_info(perrinfo),
      m_iid(iid),
      m_what(Description())
{
}

std::string _com_error::Description() const
{
    if (m_info) {
        BSTR text = nullptr;
        // A description that fails or is empty counts as none, so the caller gets the text of the
        // code instead of a blank.
        if (SUCCEEDED(m_info.p->GetDescription(&text)) && SysStringLen(text) > 0) {
            std::string result = utf8FromBstr(text);
            SysFreeString(text);
            return result;
        }
        // Frees a text that was allocated but empty; for null it does nothing.
        SysFreeString(text);
    }
    return ErrorMessage();
}

std::string _com_error::ErrorMessage() const
{
    return HResultMessage(m_hr);
}

std::string HResultMessage(HRESULT hr)
{
    // The cases match exact codes, success codes included; a code that differs in any bit falls
    // through to the hexadecimal form.
    switch (hr) {
    case S_OK:
        return "No error";
    case S_FALSE:
        return "False";
    case E_NOTIMPL:
        return "Not implemented";
    case E_NOINTERFACE:
        return "No such interface supported";
    case E_POINTER:
        return "Invalid pointer";
    case E_ABORT:
        return "Operation aborted";
    case E_FAIL:
        return "Unspecified error";
    case E_UNEXPECTED:
        return "Catastrophic failure";
    case E_ACCESSDENIED:
        return "General access denied error";
    case E_HANDLE:
        return "Invalid handle";
    case E_OUTOFMEMORY:
        return "Ran out of memory";
    case E_INVALIDARG:
        return "One or more arguments are invalid";
    case CLASS_E_NOAGGREGATION:
        return "Class does not support aggregation (or class object is remote)";
    case CLASS_E_CLASSNOTAVAILABLE:
        return "ClassFactory cannot supply requested class";
    case REGDB_E_READREGDB:
        return "Could not read key from registry";
    case REGDB_E_WRITEREGDB:
        return "Could not write key to registry";
    case REGDB_E_CLASSNOTREG:
        return "Class not registered";
    case REGDB_E_IIDNOTREG:
        return "Interface not registered";
    case CO_E_NOTINITIALIZED:
        return "CoInitialize has not been called.";
    case CO_E_CLASSSTRING:
        return "Invalid class string";
    case CO_E_DLLNOTFOUND:
        return "DLL for class not found";
    case CO_E_ERRORINDLL:
        return "Error in the DLL";
    case CO_E_SERVER_EXEC_FAILURE:
        return "Server execution failed";
    case DISP_E_UNKNOWNINTERFACE:
        return "Unknown interface.";
    case DISP_E_MEMBERNOTFOUND:
        return "Member not found.";
    case DISP_E_PARAMNOTFOUND:
        return "Parameter not found.";
    case DISP_E_TYPEMISMATCH:
        return "Type mismatch.";
    case DISP_E_UNKNOWNNAME:
        return "Unknown name.";
    case DISP_E_NONAMEDARGS:
        return "No named arguments.";
    case DISP_E_BADVARTYPE:
        return "Bad variable type.";
    case DISP_E_EXCEPTION:
        return "Exception occurred.";
    case DISP_E_OVERFLOW:
        return "Out of present range.";
    case DISP_E_BADINDEX:
        return "Invalid index.";
    case DISP_E_ARRAYISLOCKED:
        return "Memory is locked.";
    case DISP_E_BADPARAMCOUNT:
        return "Invalid number of parameters.";
    case DISP_E_PARAMNOTOPTIONAL:
        return "Parameter not optional.";
    case CONNECT_E_NOCONNECTION:
        return "The connection does not exist.";
    case CONNECT_E_ADVISELIMIT:
        return "The connection point has reached its limit of connections.";
    case CONNECT_E_CANNOTCONNECT:
        return "The sink does not support the interface of the connection point.";
    default:
        break;
    }
    // The longest result is 16 characters of text, 8 digits and the NUL, 25 bytes in all. The cast
    // is there because %X takes an unsigned value and HRESULT is signed.
    char buf[40];
    std::snprintf(buf, sizeof buf, "Unknown error 0x%08X", static_cast<unsigned>(hr));
    return buf;
}

void _com_issue_error(HRESULT hr)
{
    _com_issue_errorex(hr, nullptr, IID_NULL);
}

void _com_issue_errorex(HRESULT hr, IUnknown* punk, const IID& riid)
{
    CComPtr<IErrorInfo> info;
    // Take the error information only when the object says it describes this interface; without
    // an object, take whatever the thread holds.
    bool take = punk == nullptr;
    if (punk) {
        CComPtr<ISupportErrorInfo> support;
        // An object without ISupportErrorInfo leaves take false, so information left by some
        // earlier call is not reported as the cause of this failure. S_FALSE is a success code
        // that means no, hence the test for S_OK itself.
        if (SUCCEEDED(punk->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&support))))
            take = support->InterfaceSupportsErrorInfo(riid) == S_OK;
    }
    if (take)
        GetErrorInfo(0, &info);
    // When nothing was taken info is null, and the exception's text comes from hr alone.
    throw _com_error(hr, info, riid);
}

}  // namespace qvx::com
