#pragma once
// The manager's settings from the registry: "App Path" under
// HKEY_LOCAL_MACHINE "SOFTWARE\Quivex\Kavelin\" followed by the program
// version cut after its second component.

#include <string>

#include "server/link/LinkSettings.h"

class CRegistryLinkSettings : public ILinkSettings {
public:
    static constexpr const char* kProgramVersion = "7.3.2.0";

    explicit CRegistryLinkSettings(std::string programVersion = kProgramVersion);

    // The value as it stands, or empty when the key or the value is missing
    // or is not text.
    std::string GetAppPath() const override;

    // "SOFTWARE\Quivex\Kavelin\7.3" for the version "7.3.2.0".
    static std::string KeyName(const std::string& programVersion);

private:
    std::string programVersion_;
};
