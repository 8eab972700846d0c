#pragma once

#include <string>

// The rows of the window that shows the list (the list control); every call
// comes with the list's lock held.
class IChannelRows {
public:
    virtual ~IChannelRows() = default;
    virtual void InsertRow(int row, const std::string& text, int image) = 0;
    virtual void DeleteRow(int row) = 0;
    virtual void SetRowText(int row, int column, const std::string& text) = 0;
    virtual void SetRowImage(int row, int image) = 0;
};
