#pragma once

// What the project code reads from a file path: the extension of its last
// component. Paths are UTF-8 with "/" between components.

#include <string>

// The extension of the last component, dot included and in lower case:
// "a/b.KDF" gives ".kdf". Empty when the component has no dot after its
// first character (".kdf" and ".." have none), or when the path ends in "/".
std::string LastComponentExtension(const std::string& path);
