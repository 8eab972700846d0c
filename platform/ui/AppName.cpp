/*
 * Holds one shared name, built on first use and empty until set.
 */
#include "platform/ui/AppName.h"

namespace {
std::string& Name()
{
    static std::string name;
    return name;
}
}  // namespace

const std::string& AfxGetAppName()
{
    return Name();
}
void AfxSetAppName(const std::string& name)
{
    Name() = name;
}
