#pragma once
// Settings the communication manager reads once, when it is built.

#include <string>

class ILinkSettings {
public:
    virtual ~ILinkSettings() = default;
    // Prefix of the log files "CommErr.txt" and "LogData.txt", used as it
    // stands (no separator added); empty: the user's state folder
    // (LogFolder.h).
    virtual std::string GetAppPath() const = 0;
};
