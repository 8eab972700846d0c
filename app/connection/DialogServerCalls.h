#pragma once
// What the connection dialogs share about their calls to the server: the
// server reference a dialog is given, the drive's texts, and the box that
// shows a failed call.

#include "interfaces/IPellix.h"
#include "platform/com/ComError.h"
#include "platform/com/ComPtr.h"
#include "platform/com/TextConversion.h"
#include "platform/ui/MessageBoxService.h"

#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace kv_connection {

// A new reference from `source`; no source or no server fails with E_POINTER.
inline CComPtr<IPellix> RequirePellix(const std::function<CComPtr<IPellix>()>& source)
{
    CComPtr<IPellix> pellix = source ? source() : CComPtr<IPellix>();
    if (!pellix)
        _com_issue_error(E_POINTER);
    return pellix;
}

// A drive text (Windows-1252) from the server's string; null is empty.
inline std::string DriveText(BSTR text)
{
    if (!text)
        return {};
    return qvx::com::utf16ToCp1252(std::u16string_view(reinterpret_cast<const char16_t*>(text), SysStringLen(text)));
}

// The failure of a call: the COM error's description, or the exception's text.
inline void ShowCallFailure(const std::exception& failure)
{
    const auto* com = dynamic_cast<const _com_error*>(&failure);
    AfxMessageBox(com ? com->Description() : std::string(failure.what()), MB_OK | MB_ICONERROR);
}

}  // namespace kv_connection
