#pragma once

// Identity of the three COM servers: class, interface, type library and
// application identifiers, type library versions and ProgIDs. The drive-access
// server's type library and its application share one identifier.

#include "platform/com/Guid.h"

#include <cstddef>

namespace qvx {
// ASCII text held once and offered in both widths: narrow for the registry
// records, UTF-16 for the COM calls that take an OLE string.
template <std::size_t N>
struct AsciiText {
    char narrow[N];
    char16_t wide[N];

    consteval AsciiText(const char (&text)[N]) : narrow{}, wide{}
    {
        for (std::size_t i = 0; i < N; ++i) {
            if (static_cast<unsigned char>(text[i]) > 0x7F)
                throw "ProgIDs are ASCII";
            narrow[i] = text[i];
            wide[i] = static_cast<char16_t>(text[i]);
        }
    }
};
}  // namespace qvx

// Drive-access server (_QVX_Pellix300 and QVX_Pellix300 register the same class).
inline constexpr CLSID CLSID_Pellix300 = GuidLiteral("{5D3A7C21-48E6-4F0B-9A4D-2E61C8B07F35}");
inline constexpr IID IID_IPellix = GuidLiteral("{C4816E0B-3A27-4E95-8D1F-60B2E7A9C543}");
inline constexpr IID DIID__IPellixErrorEvents = GuidLiteral("{A9F3025D-7E14-4B68-9C30-D5E87B61F240}");
inline constexpr GUID LIBID_QVX_Pellix300 = GuidLiteral("{7B2E9F40-16C3-4D8A-B5E2-93F0A4C6D718}");
inline constexpr GUID APPID_QVX_Pellix = LIBID_QVX_Pellix300;
inline constexpr WORD PELLIX_TYPELIB_MAJOR = 1;
inline constexpr WORD PELLIX_TYPELIB_MINOR = 0;
inline constexpr LCID PELLIX_TYPELIB_LCID = 0x0409;
inline constexpr qvx::AsciiText PROGID_Pellix300{"QVX_Pellix300.Pellix.7_3_2"};
inline constexpr qvx::AsciiText PROGID_Pellix300_VersionIndependent{"QVX_Pellix300.Pellix300"};

// Communication-only server.
inline constexpr CLSID CLSID_Ventrel300 = GuidLiteral("{3E7D51A8-92C0-4F6B-A81E-4C09D2B37E66}");
inline constexpr IID IID_IVentrel = GuidLiteral("{E28A4F95-0B6D-4C13-BF74-38D9A1C652E0}");
inline constexpr GUID LIBID_QVX_VENTRELLib = GuidLiteral("{6F10B8C3-E54A-4D27-93B8-1A7C5E20F9D4}");
inline constexpr WORD VENTREL_TYPELIB_MAJOR = 7;
inline constexpr WORD VENTREL_TYPELIB_MINOR = 3;
inline constexpr qvx::AsciiText PROGID_Ventrel300{"QVX_Ventrel300.Ventrel300.7_3"};
inline constexpr qvx::AsciiText PROGID_Ventrel300_VersionIndependent{"QVX_Ventrel300.Ventrel"};

// Serial address registry (local server).
inline constexpr CLSID CLSID_VirtualPortsifter = GuidLiteral("{1C95E3D7-6A08-4B2F-8E51-F7A340D2C98B}");
inline constexpr IID IID_IVirtualPortsifter = GuidLiteral("{2A68F1C4-D7B3-4095-B3E9-71D04C8A5E26}");
inline constexpr GUID LIBID_PORTSIFTLib = GuidLiteral("{D05C2A19-8F4E-4E73-A6B0-5C21E97D4F38}");
inline constexpr GUID APPID_Portsift = GuidLiteral("{94B7D0E2-C31F-4A86-9D25-0E6F8B3A17C4}");
inline constexpr WORD PORTSIFT_TYPELIB_MAJOR = 1;
inline constexpr WORD PORTSIFT_TYPELIB_MINOR = 0;
inline constexpr qvx::AsciiText PROGID_VirtualPortsifter{"Portsift.VirtualPortsifter.1"};
inline constexpr qvx::AsciiText PROGID_VirtualPortsifter_VersionIndependent{"Portsift.VirtualPortsifter"};
