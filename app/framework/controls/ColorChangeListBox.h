#pragma once
// An owner-drawn, fixed-height list box: items centred on one line, a
// selected item in the highlight colour with its text in the background
// colour, the focused item framed in red; each item as high as its text.

#include "platform/ui/ListBox.h"
#include "platform/ui/OwnerDraw.h"

class CColorChangeListBox : public CListBox {
public:
    static constexpr COLORREF kFocusFrameColor = 255;  // red

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;
};
