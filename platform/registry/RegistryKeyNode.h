#pragma once
// One key of an in-memory registry tree: its values in creation order and its subkeys in name
// order. Names compare without regard to ASCII case and keep their first spelling.

#include "platform/registry/WinTypes.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qvx::registry {

struct RegistryValue {
    std::string name;
    DWORD type = 0;
    std::string data;  // raw bytes; texts without their terminating NUL
};

// <0, 0, >0 as a and b compare with ASCII letters folded to lower case.
int compareNames(std::string_view a, std::string_view b);
inline bool namesEqual(std::string_view a, std::string_view b)
{
    return compareNames(a, b) == 0;
}

using KeyPath = std::vector<std::string>;

// The most levels of keys below a root, as Windows allows. A file that holds a deeper key is
// damaged, and no call creates one.
constexpr std::size_t kMaxKeyDepth = 512;

class RegistryKeyNode {
public:
    explicit RegistryKeyNode(std::string name = {}) : m_name(std::move(name)) {}
    // Destroys the keys below without recursion, so no depth of tree can exhaust the stack.
    ~RegistryKeyNode();
    RegistryKeyNode(const RegistryKeyNode&) = delete;
    RegistryKeyNode& operator=(const RegistryKeyNode&) = delete;

    const std::string& name() const { return m_name; }

    const RegistryKeyNode* findSubkey(std::string_view name) const;
    RegistryKeyNode* findSubkey(std::string_view name);
    // Finds the subkey or creates it; *created tells which.
    RegistryKeyNode& obtainSubkey(std::string_view name, bool* created = nullptr);
    bool removeSubkey(std::string_view name);
    const std::vector<std::unique_ptr<RegistryKeyNode>>& subkeys() const { return m_subkeys; }

    const RegistryValue* findValue(std::string_view name) const;
    // Returns true when the stored value changed.
    bool setValue(std::string_view name, DWORD type, std::string data);
    bool removeValue(std::string_view name);
    const std::vector<RegistryValue>& values() const { return m_values; }

    // Removes every value and subkey; true when there was anything to remove.
    bool clear();

    // The key at the end of path below this one, or null.
    const RegistryKeyNode* descend(const KeyPath& path) const;
    RegistryKeyNode* descend(const KeyPath& path);
    // Creates what is missing along path; *created is true when the last key is new.
    RegistryKeyNode& obtainPath(const KeyPath& path, bool* created = nullptr);

private:
    std::vector<std::unique_ptr<RegistryKeyNode>>::iterator lowerBound(std::string_view name);
    void destroySubkeys() noexcept;

    std::string m_name;
    std::vector<RegistryValue> m_values;
    std::vector<std::unique_ptr<RegistryKeyNode>> m_subkeys;
};

}  // namespace qvx::registry
