#pragma once
// The program's looks as Qt style and palette: each look sets the Fusion style
// with a palette of its own on the whole application. The program maps its
// theme commands (and the "ApplicationLook" profile value) to these looks.

#include <QPalette>

#include "platform/ui/UiDefs.h"

enum class VisualLook {
    Classic,  // warm grey, flat
    Blue,
    Black,  // dark
    Silver,
    Aqua,
    Standard,  // the default light look
};

class CVisualManager {
public:
    static CVisualManager& Instance();

    // Applies the look to the running application (needs a QApplication).
    void SetLook(VisualLook look);
    VisualLook GetLook() const { return m_look; }

    // The palette of a look (without applying it).
    static QPalette PaletteFor(VisualLook look);
    // The colour a status bar pane has when nobody coloured it.
    COLORREF GetStatusBarPaneColor() const;

private:
    VisualLook m_look = VisualLook::Standard;
};
