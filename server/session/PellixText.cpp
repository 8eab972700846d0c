/*
 * Converts texts between the caller's BSTRs and the server's byte strings. Inbound texts pass
 * through InText, which cuts them at the first NUL, and then through a lossy or an exact
 * conversion. The exact ones return an empty optional, which callers turn into an error with
 * RefuseText; outbound texts are cut the same way before a new BSTR is allocated.
 */
#include "server/session/PellixText.h"

#include "interfaces/Identifiers.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/TextConversion.h"

namespace {

// An [in] BSTR up to its first NUL.
std::u16string_view InText(BSTR text)
{
    std::u16string_view wide = qvx::com::bstrView(text);
    // Without a NUL, find returns npos and substr keeps the whole text. A BSTR holding "AB", NUL,
    // "CD" yields "AB".
    return wide.substr(0, wide.find(u'\0'));
}

}  // namespace

std::string WideToNarrow(BSTR text)
{
    return qvx::com::utf16ToCp1252(InText(text));
}

BSTR NarrowToWide(std::string_view text)
{
    text = text.substr(0, text.find('\0'));
    return qvx::com::allocBstr(qvx::com::cp1252ToUtf16(text));
}

std::optional<std::string> DriveTextIn(BSTR text)
{
    return qvx::com::utf16ToCp1252Exact(InText(text));
}

std::optional<std::string> PathIn(BSTR text)
{
    return qvx::com::utf16ToUtf8Exact(InText(text));
}

BSTR PathOut(std::string_view path, bool* invalid)
{
    path = path.substr(0, path.find('\0'));
    const std::optional<std::u16string> wide = qvx::com::utf8ToUtf16Exact(path);
    // The flag is written on success too, so a null result with the flag false means that memory
    // ran out. The pointer itself may be null.
    if (invalid)
        *invalid = !wide;
    if (!wide)
        return nullptr;
    return qvx::com::allocBstr(*wide);
}

HRESULT RefuseText(const char16_t* argument)
{
    std::u16string description = u"The text of ";
    description += argument;
    description += u" cannot be represented: file names must be valid UTF-16, drive and project texts "
                   u"Windows-1252.";
    return qvx::com::ReportError(u"QVX_Pellix300.Pellix", IID_IPellix, description, E_INVALIDARG);
}
