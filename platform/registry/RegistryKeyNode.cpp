/*
 * Implements the in-memory key tree that registry calls search and edit. Subkeys are kept sorted
 * by compareNames, so lookup, insertion and removal share one binary search, while values stay in
 * creation order and are searched one by one. Paths are walked a level at a time through the
 * subkey methods. Editing methods report whether they altered anything, which lets callers tell a
 * real change from a repeat.
 */
#include "platform/registry/RegistryKeyNode.h"

#include <algorithm>

namespace qvx::registry {

namespace {
char foldCase(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
}  // namespace

// Defines both equality and sort order. "AB" equals "ab", and "Ab" comes before "abc" because a
// shorter name precedes its extensions. Bytes compare as unsigned, so those above 127 sort after
// ASCII on any platform.
int compareNames(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(foldCase(a[i]));
        const auto cb = static_cast<unsigned char>(foldCase(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

RegistryKeyNode::~RegistryKeyNode()
{
    destroySubkeys();
}

void RegistryKeyNode::destroySubkeys() noexcept
{
    // Each key taken off hands its own subkeys to this key's list before it goes, so the
    // destructor of every key below runs on an empty list and nothing recurses.
    try {
        while (!m_subkeys.empty()) {
            std::unique_ptr<RegistryKeyNode> node = std::move(m_subkeys.back());
            // Popped before the subkeys are appended; afterwards the last entry would be one of
            // them.
            m_subkeys.pop_back();
            // Null entries remain when an earlier hand-over broke off halfway.
            if (!node)
                continue;
            for (auto& sub : node->m_subkeys)
                m_subkeys.push_back(std::move(sub));
            node->m_subkeys.clear();
        }
    } catch (...) {
        // Growing the list fails only when memory is exhausted. What is left then goes the
        // ordinary way (skipping the entries already handed over), which the depth bound keeps
        // safe for every tree a file or a call can create.
    }
}

// First subkey not less than name: either the match or the place to insert it. Callers must still
// test for the end and for equality.
std::vector<std::unique_ptr<RegistryKeyNode>>::iterator RegistryKeyNode::lowerBound(std::string_view name)
{
    return std::lower_bound(m_subkeys.begin(), m_subkeys.end(), name,
                            [](const std::unique_ptr<RegistryKeyNode>& node, std::string_view n) {
                                return compareNames(node->name(), n) < 0;
                            });
}

RegistryKeyNode* RegistryKeyNode::findSubkey(std::string_view name)
{
    auto it = lowerBound(name);
    return (it != m_subkeys.end() && namesEqual((*it)->name(), name)) ? it->get() : nullptr;
}

const RegistryKeyNode* RegistryKeyNode::findSubkey(std::string_view name) const
{
    // Casting away const is harmless, as the other overload changes nothing and the result is
    // const again.
    return const_cast<RegistryKeyNode*>(this)->findSubkey(name);
}

RegistryKeyNode& RegistryKeyNode::obtainSubkey(std::string_view name, bool* created)
{
    auto it = lowerBound(name);
    const bool exists = it != m_subkeys.end() && namesEqual((*it)->name(), name);
    if (created)
        *created = !exists;
    if (exists)
        return **it;
    // Inserting at the position found keeps the list sorted, which later searches depend on.
    return **m_subkeys.insert(it, std::make_unique<RegistryKeyNode>(std::string(name)));
}

bool RegistryKeyNode::removeSubkey(std::string_view name)
{
    auto it = lowerBound(name);
    if (it == m_subkeys.end() || !namesEqual((*it)->name(), name))
        return false;
    m_subkeys.erase(it);
    return true;
}

const RegistryValue* RegistryKeyNode::findValue(std::string_view name) const
{
    for (const auto& v : m_values)
        if (namesEqual(v.name, name))
            return &v;
    return nullptr;
}

// An existing value keeps its place and the spelling of its name; just type and data are replaced.
bool RegistryKeyNode::setValue(std::string_view name, DWORD type, std::string data)
{
    for (auto& v : m_values) {
        if (!namesEqual(v.name, name))
            continue;
        if (v.type == type && v.data == data)
            return false;
        v.type = type;
        v.data = std::move(data);
        return true;
    }
    m_values.push_back(RegistryValue{std::string(name), type, std::move(data)});
    return true;
}

bool RegistryKeyNode::removeValue(std::string_view name)
{
    auto it = std::find_if(m_values.begin(), m_values.end(),
                           [&](const RegistryValue& v) { return namesEqual(v.name, name); });
    if (it == m_values.end())
        return false;
    m_values.erase(it);
    return true;
}

bool RegistryKeyNode::clear()
{
    const bool any = !m_values.empty() || !m_subkeys.empty();
    m_values.clear();
    m_subkeys.clear();
    return any;
}

RegistryKeyNode* RegistryKeyNode::descend(const KeyPath& path)
{
    RegistryKeyNode* node = this;
    for (const auto& part : path) {
        node = node->findSubkey(part);
        if (!node)
            return nullptr;
    }
    return node;
}

const RegistryKeyNode* RegistryKeyNode::descend(const KeyPath& path) const
{
    return const_cast<RegistryKeyNode*>(this)->descend(path);
}

// Each level overwrites last, so the final key decides. With only A present, A\B\C yields false,
// true, true. An empty path returns this key and reports false.
RegistryKeyNode& RegistryKeyNode::obtainPath(const KeyPath& path, bool* created)
{
    RegistryKeyNode* node = this;
    bool last = false;
    for (const auto& part : path)
        node = &node->obtainSubkey(part, &last);
    if (created)
        *created = last;
    return *node;
}

}  // namespace qvx::registry
