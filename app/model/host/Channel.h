#pragma once

#include <cstdint>
#include <string>

namespace qvx_host {

// Kinds of connection descriptor; the kind alone decides the concrete class.
enum ChannelKind : int32_t {
    kChannelRS232 = 0,
    kChannelRS485 = 1,
    kChannelUSB = 2,
    kChannelCAN = 3,
    kChannelSynqNet = 4,
    kChannelEthernet = 5,
    kChannelKindCount = 6,
};

// How the PC reaches the drive: the interface and its settings. Each
// descriptor compares itself with another, copies another of its kind and
// writes and reads its settings as one line of text (the connection text).
class Channel {
public:
    virtual ~Channel() = default;

    int32_t GetKind() const { return kind_; }

    // True when every setting is the same; other classes compare the kind first.
    virtual bool Equals(const Channel& other) const;
    // Copies the other's settings when it passes this class's base-part
    // equality; otherwise changes nothing. Returns this descriptor.
    virtual Channel& AssignFrom(const Channel& other);
    // Writes the connection text into out and returns it.
    virtual std::string& Format(std::string& out) const = 0;
    // Reads the connection text; what cannot be read keeps its reset value.
    virtual void Parse(const std::string& text) = 0;

protected:
    explicit Channel(int32_t kind) : kind_(kind) {}
    Channel(const Channel&) = default;
    Channel& operator=(const Channel&) = default;

    int32_t kind_;
};

}  // namespace qvx_host
