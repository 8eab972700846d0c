#pragma once

// The settings of one plotted oscilloscope channel, and the default settings
// of one signal in the scope signal table: name, unit, trace selector and
// sample width, menu category, unit conversion kind, vertical scale and
// offset, and the channel's number and colour in the channel list. Plain
// values: copying copies every field.

#include <cstdint>
#include <string>

#include "app/scope/ChannelScale.h"
#include "platform/ui/UiDefs.h"

struct ScopeChannel {
    std::string name;
    std::string unitText;
    int32_t number = 0;
    // One 16-bit trace word per sample; false: two.
    bool singleWord = true;
    int32_t position = 0;
    // In the channel's unit.
    double offset = 0.0;
    COLORREF colour = RGB(255, 255, 255);
    // This channel holds the newest settings of its signal and hands them
    // back to the signal table when it goes.
    bool ownsSettings = true;
    bool available = false;
    uint8_t labelNumber = 1;
    uint32_t category = 128;
    // 1 working unit, 2 velocity, 3 position; anything else: no conversion.
    int32_t unitKind = 0;
    int32_t traceSelector = 0;
    ChannelScale scale;
    // Offered only by the quick signal menu.
    bool hidden = false;

    // "%5.4f %s" of the offset in the current rung's prefix and that
    // rung's unit text.
    std::string GetOffsetText() const;
};

// The channel's name in the measurement lists: "Channel <number>".
inline std::string ScopeChannelLabel(int number)
{
    return "Channel " + std::to_string(number);
}
