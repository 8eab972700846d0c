#pragma once
// What a user would see of a window: the window is grabbed offscreen
// (QWidget::grab) and every control of its dialog template is checked for
// being on the screen. A control the window shows must
//   - be visible, with a size, inside its parent's client area;
//   - not be hidden behind a sibling, nor overlap another shown control of
//     the template by more than a pixel (group boxes frame others and are
//     left out of this);
//   - draw something where it stands (a control with nothing to draw, such
//     as an empty label, is left out of this);
//   - fit its text into its box at the font it is drawn with (the template's
//     font unless the window set another).
// The window itself must be able to draw (no drawing lock on it or above it)
// and must not be all background. Panes built from templates of their own
// inside the window are checked the same way. Controls the window hid on
// purpose are not checked.

#include <QImage>
#include <string>
#include <vector>

#include "platform/ui/UiDefs.h"

class CWnd;
class QWidget;
struct DlgTemplate;

namespace render_check {

struct Fault {
    UINT templateId = 0;  // the template of the window or pane (0: none)
    int controlId = 0;    // the control's id; 0 for the window itself
    std::string what;
};

struct Report {
    QImage image;  // the window as grabbed
    std::vector<Fault> faults;
    std::vector<UINT> templates;  // the templates checked: the window's, then its panes'

    // The ids of the controls that failed, each once, in the order found.
    std::vector<int> FailedIds() const;
    // One line per fault: "<template>/<control>: <what>".
    std::string Describe() const;
};

// The template a window was built from (a dialog, a pane, a form view); null
// for any other window.
const DlgTemplate* TemplateOf(const CWnd& window);

// Checks the window as a user sees it. The window's top-level window should
// be shown (offscreen is enough) and its events pumped.
Report CheckRender(CWnd& window);

// Checks a window without a template (a view of its own drawing): it can
// draw, is visible with a size, and is not all background.
Report CheckPlainWindow(QWidget& window, UINT id = 0);

}  // namespace render_check
