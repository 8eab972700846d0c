#include "server/session/PellixText.h"

#include "platform/com/TextConversion.h"

std::string WideToNarrow(BSTR text) {
    std::u16string_view wide = qvx::com::bstrView(text);
    wide = wide.substr(0, wide.find(u'\0'));
    return qvx::com::utf16ToCp1252(wide);
}

BSTR NarrowToWide(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    return qvx::com::allocBstr(qvx::com::cp1252ToUtf16(text));
}
