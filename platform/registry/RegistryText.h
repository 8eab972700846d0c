#pragma once
// The text form of one registry root, close to the .reg files people know:
//
//   QUIVEX REGISTRY 1
//   [CLSID\{5D3A7C21-48E6-4F0B-9A4D-2E61C8B07F35}]
//   @="CPellix Object"
//   "Count"=dword:0000002a
//   "Blob"=hex:01,ff
//   END
//
// Every key has its own [path] line; `[]` holds values of the root itself. Texts are quoted with
// \\ \" \n \r \t and \xHH escapes for control bytes; key names escape control bytes and '%' as
// %HH. The END line proves the file is whole.

#include "platform/registry/RegistryKeyNode.h"

#include <string>
#include <string_view>

namespace qvx::registry {

class RegistryText {
public:
    static std::string format(const RegistryKeyNode& root, std::string_view rootName);
    // Fills root (which must be empty) from text. On failure returns false and says why in error.
    static bool parse(std::string_view text, RegistryKeyNode& root, std::string& error);
};

}  // namespace qvx::registry
