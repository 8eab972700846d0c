// The registry's text files: a file that loads saves to one that loads to
// the same keys and values, and saves again to the same text.

#include <string>
#include <string_view>

#include "fuzz/FuzzInput.h"
#include "platform/registry/RegistryText.h"

namespace {

using qvx::registry::RegistryKeyNode;

// Compares values and subkeys by position, so two trees holding the same entries in another order
// count as different.
bool SameTree(const RegistryKeyNode& a, const RegistryKeyNode& b)
{
    // The counts must match before the loops run, because both loops take their bound from a and
    // index b with it.
    if (a.name() != b.name() || a.values().size() != b.values().size() || a.subkeys().size() != b.subkeys().size())
        return false;
    for (std::size_t i = 0; i < a.values().size(); ++i) {
        const auto& x = a.values()[i];
        const auto& y = b.values()[i];
        if (x.name != y.name || x.type != y.type || x.data != y.data)
            return false;
    }
    for (std::size_t i = 0; i < a.subkeys().size(); ++i)
        if (!SameTree(*a.subkeys()[i], *b.subkeys()[i]))
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The view carries its own length: the input has no terminator, and a zero byte in it is part
    // of the text.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    RegistryKeyNode root;
    std::string error;
    // A refused text ends the run here, provided the parser said why.
    if (!qvx::registry::RegistryText::parse(text, root, error)) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    const std::string saved = qvx::registry::RegistryText::format(root, "HKEY_CURRENT_USER");
    RegistryKeyNode again;
    if (!qvx::registry::RegistryText::parse(saved, again, error))
        fuzz::PropertyFailed(("a saved registry text does not load: " + error).c_str());
    FUZZ_CHECK(SameTree(root, again));
    // Comparing the trees alone would miss a formatter whose output changes from one save to the
    // next.
    FUZZ_CHECK(qvx::registry::RegistryText::format(again, "HKEY_CURRENT_USER") == saved);
    return 0;
}
