/*
 * Takes a picture of a window and lists as faults what keeps it or its controls from being seen
 * properly: locked drawing, blank areas, missing or cut-off controls, text that does not fit,
 * overlaps. CheckRender looks for the window's template. With one, the built widgets are matched
 * to the template's controls and checked one by one, and inner windows with templates follow by
 * recursion; without one, only the window as a whole is checked. One Report collects the faults of
 * the whole tree but keeps only the outermost picture. The window must be shown beforehand, since
 * an invisible one counts as a fault.
 */
#include "RenderCheck.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QWidget>
#include <algorithm>
#include <climits>
#include <sstream>

#include "platform/ui/Dialog.h"
#include "platform/ui/FormView.h"
#include "platform/ui/ResourceTable.h"
#include "platform/ui/SpinButtonCtrl.h"
#include "platform/ui/TemplateBuilder.h"
#include "platform/ui/WidgetText.h"
#include "platform/ui/Wnd.h"

namespace render_check {

namespace {

// Pixels a control may lack, or two controls may share, before it counts.
constexpr int kTolerance = 1;
// The share of a window's pixels that must differ from its background.
constexpr double kMinimumDrawnShare = 0.0001;

// The colour most pixels of the image have.
QRgb BackgroundOf(const QImage& image)
{
    // Counts in a single pass and keeps the leader as it goes. On a tie the colour that reached
    // the count first stays, and an image without pixels gives 0.
    QHash<QRgb, int> counts;
    QRgb best = 0;
    int bestCount = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            const int n = ++counts[c];
            if (n > bestCount) {
                bestCount = n;
                best = c;
            }
        }
    }
    return best;
}

int PixelsOtherThan(const QImage& image, const QRect& area, QRgb background)
{
    // Cutting the area to the image keeps pixel() within bounds. An area wholly outside becomes
    // empty and counts 0.
    const QRect r = area.intersected(image.rect());
    int count = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            if (image.pixel(x, y) != background)
                ++count;
        }
    }
    return count;
}

// Whether the widget or a widget above it has its drawing locked.
const QWidget* LockedAncestor(const QWidget* widget)
{
    // The walk begins with the widget itself and returns the nearest one that is locked.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (!w->updatesEnabled())
            return w;
    }
    return nullptr;
}

std::string NameOf(const QWidget* widget)
{
    if (!widget)
        return "?";
    // The CWnd found must own this very widget; otherwise the name of a different window would be
    // reported.
    if (CWnd* wnd = CWnd::FromWidget(widget); wnd && wnd->GetWidget() == widget) {
        if (const DlgTemplate* t = TemplateOf(*wnd))
            return "template window " + std::to_string(t->id);
        if (wnd->GetDlgCtrlID() != 0)
            return "window " + std::to_string(wnd->GetDlgCtrlID());
    }
    const QString name = widget->objectName();
    return name.isEmpty() ? std::string(widget->metaObject()->className()) : name.toStdString();
}

int TemplateIndexOf(const QWidget* widget)
{
    // The template builder leaves each control's index as a property on its widget. Widgets
    // without it give -1, which is no valid index.
    const QVariant v = widget->property(CTemplateBuilder::kControlIndexProperty);
    return v.isValid() ? v.toInt() : -1;
}

// Tells which controls may stay blank without a fault: a label with neither text, picture nor
// frame, and a custom control without a frame.
bool HasNothingToDraw(const DlgControl& c, const QWidget* w)
{
    if (auto* label = qobject_cast<const QLabel*>(w)) {
        const bool image = !label->pixmap().isNull();
        return label->text().isEmpty() && !image && label->frameShape() == QFrame::NoFrame;
    }
    if (c.kind == CtlKind::Custom) {
        auto* frame = qobject_cast<const QFrame*>(w);
        return !frame || frame->frameShape() == QFrame::NoFrame;
    }
    return false;
}

// Why the control's text does not fit its box; empty when it fits.
std::string TextMisfit(const DlgControl& c, const QWidget* w)
{
    const QFontMetrics fm(w->font());
    if (auto* label = qobject_cast<const QLabel*>(w)) {
        if (!label->pixmap().isNull() || label->text().isEmpty())
            return {};
        const QRect box =
            label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
        int flags = static_cast<int>(label->alignment());
        if (label->wordWrap())
            flags |= Qt::TextWordWrap;
        // The text is laid out in the box's width and in nearly unlimited height, so wrapped text
        // shows the height it really needs. A quarter of INT_MAX leaves room for sums on the
        // rectangle.
        const QRect need = fm.boundingRect(QRect(0, 0, box.width(), INT_MAX / 4), flags, label->text());
        // With a tolerance of 1, text 101 pixels wide passes in a box of 100 and text of 102 is a
        // fault.
        if (need.width() > box.width() + kTolerance || need.height() > box.height() + kTolerance) {
            return "text \"" + label->text().toStdString() + "\" needs " + std::to_string(need.width()) + "x" +
                   std::to_string(need.height()) + " px, its box is " + std::to_string(box.width()) + "x" +
                   std::to_string(box.height());
        }
        return {};
    }
    QString text;
    // Starts as the full width and loses what each kind of control draws beside its text.
    int room = w->width();
    if (auto* group = qobject_cast<const QGroupBox*>(w)) {
        text = StripAccessMark(group->title());
        // The title sits between the frame's corners.
        room -= 2 * fm.averageCharWidth();
    } else if (auto* button = qobject_cast<const QAbstractButton*>(w)) {
        // A button that shows a picture is not measured by its text.
        if (!button->icon().isNull() || (c.style & (BS_ICON | BS_BITMAP)))
            return {};
        text = StripAccessMark(button->text());
        const QStyle* style = w->style();
        // The indicator and its gap come off the width: a box 100 wide with an indicator of 13 and
        // a gap of 6 leaves 81 for the text.
        if (qobject_cast<const QCheckBox*>(w)) {
            room -= style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w) +
                    style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, w);
        } else if (qobject_cast<const QRadioButton*>(w)) {
            room -= style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, w) +
                    style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, w);
        } else if (qobject_cast<const QPushButton*>(w)) {
            // The text keeps clear of the button's edges.
            room -= 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w) + 2;
        }
        if (fm.height() > w->height() + kTolerance && !text.isEmpty()) {
            return "text \"" + text.toStdString() + "\" is " + std::to_string(fm.height()) + " px high, its box " +
                   std::to_string(w->height());
        }
    } else {
        // Other kinds, such as edit fields and lists, are not judged by their text.
        return {};
    }
    if (text.isEmpty())
        return {};
    const int need = fm.horizontalAdvance(text);
    if (need > room + kTolerance) {
        return "text \"" + text.toStdString() + "\" needs " + std::to_string(need) + " px, its box has " +
               std::to_string(room);
    }
    return {};
}

// A spin button sits on the edge of its buddy on purpose, so that overlap is no fault. Only `a` is
// tried as the spin button, so callers ask in both orders.
bool IsSpinOnBuddy(const QWidget* a, const QWidget* b)
{
    auto* spin = dynamic_cast<CSpinButtonCtrl*>(CWnd::FromWidget(a));
    if (!spin || spin->GetWidget() != a)
        return false;
    CWnd* buddy = spin->GetBuddy();
    return buddy && buddy->GetWidget() == b;
}

// The nearest windows inside `widget` that have templates of their own.
void CollectPanes(QWidget* widget, std::vector<CWnd*>& panes)
{
    for (QObject* child : widget->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        // Separate top-level windows and hidden panes are left out, together with everything
        // inside them.
        if (!w || w->isWindow() || w->isHidden())
            continue;
        CWnd* wnd = CWnd::FromWidget(w);
        if (wnd && wnd->GetWidget() == w && TemplateOf(*wnd)) {
            panes.push_back(wnd);
            // The search stops at a pane, because CheckTemplateWindow collects the panes inside it
            // in turn. Going deeper here would check those twice.
            continue;
        }
        CollectPanes(w, panes);
    }
}

void CheckWindowDraws(QWidget& window, UINT id, const QImage& image, std::vector<Fault>& faults)
{
    if (const QWidget* locked = LockedAncestor(&window)) {
        faults.push_back({id, 0, "cannot draw: drawing is locked on " + NameOf(locked)});
    }
    if (!window.isVisible())
        faults.push_back({id, 0, "the window is not visible"});
    if (window.width() <= 0 || window.height() <= 0) {
        faults.push_back({id, 0, "the window has no size"});
        // Without a size there are no pixels to judge.
        return;
    }
    const QRgb background = BackgroundOf(image);
    const int drawn = PixelsOtherThan(image, image.rect(), background);
    // A 640 by 480 image has 307200 pixels and needs 30 that differ. For a 50 by 50 one the share
    // rounds down to 0, so the minimum of 1 takes over.
    if (drawn < std::max(1, static_cast<int>(kMinimumDrawnShare * image.width() * image.height()))) {
        faults.push_back({id, 0, "the window is all background"});
    }
}

void CheckTemplateWindow(CWnd& window, const DlgTemplate& t, Report& report, bool top)
{
    QWidget* host = window.GetWidget();
    if (!host) {
        report.faults.push_back({t.id, 0, "the window has no widget"});
        return;
    }
    report.templates.push_back(t.id);
    // The grab includes the child widgets, so a control's geometry in the host can be used
    // directly as an area of this image.
    const QImage image = host->grab().toImage();
    if (top)
        report.image = image;
    CheckWindowDraws(*host, t.id, image, report.faults);
    const QRgb background = BackgroundOf(image);

    // The template's controls as built, by their place in the template.
    std::vector<QWidget*> controls(t.controls.size(), nullptr);
    std::vector<QWidget*> stack;  // the host's child widgets, bottom first
    for (QObject* child : host->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || w->isWindow())
            continue;
        stack.push_back(w);
        const int index = TemplateIndexOf(w);
        // The index is checked against this template's size before it is used to address the list.
        if (index >= 0 && index < static_cast<int>(controls.size()))
            controls[index] = w;
    }
    auto fault = [&](const DlgControl& c, const std::string& what) { report.faults.push_back({t.id, c.id, what}); };

    // Holds template indexes, not widgets, so the overlap check can reach both the template entry
    // and the built control.
    std::vector<std::size_t> shown;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const DlgControl& c = t.controls[i];
        QWidget* w = controls[i];
        // A window may put a control of its own in the place of the template's
        // (a placeholder replaced by a tree, say) under the same id.
        if (!w && c.id != 0 && c.id != IDC_STATIC) {
            // IDC_STATIC is shared by many controls and 0 names none, so neither can identify a
            // replacement. It must also be a direct child of the host, since its geometry is
            // compared with that of its siblings.
            CWnd* replaced = window.GetDlgItem(c.id);
            if (replaced && replaced->GetWidget() && replaced->GetWidget()->parentWidget() == host) {
                w = replaced->GetWidget();
                controls[i] = w;
            }
        }
        if (!w) {
            fault(c, "the control is missing");
            continue;
        }
        if (w->isHidden())
            continue;  // hidden by the template or the window
        // Entered before the checks below, so a control with another fault still takes part in the
        // overlap check.
        shown.push_back(i);
        // isHidden() covers the control's own state, while isVisible() also fails when a window
        // above it is not shown.
        if (!w->isVisible())
            fault(c, "not visible");
        // A lock on the host or above it is already reported for the window; repeating it for each
        // control would bury the other faults.
        if (const QWidget* locked = LockedAncestor(w); locked && locked != host && LockedAncestor(host) == nullptr) {
            fault(c, "cannot draw: drawing is locked on " + NameOf(locked));
        }
        const QRect g = w->geometry();
        if (g.width() <= 0 || g.height() <= 0) {
            fault(c, "has no size");
            // The remaining checks compare areas and would only repeat the fault.
            continue;
        }
        if (!host->rect().contains(g)) {
            fault(c, "lies outside its parent's client area");
        }
        // One pixel that differs from the host's background is enough to count as drawn.
        if (!HasNothingToDraw(c, w) && PixelsOtherThan(image, g, background) == 0) {
            fault(c, "draws nothing");
        }
        if (const std::string misfit = TextMisfit(c, w); !misfit.empty())
            fault(c, misfit);
        // Hidden behind a window above it that is not one of the template's
        // controls (those are the overlap check's).
        const auto self = std::find(stack.begin(), stack.end(), w);
        // The stack runs from bottom to top, so only widgets after this one can cover it.
        for (auto above = self + 1; above < stack.end(); ++above) {
            QWidget* s = *above;
            if (s->isHidden() || TemplateIndexOf(s) >= 0 || qobject_cast<QGroupBox*>(s) ||
                std::find(controls.begin(), controls.end(), s) != controls.end()) {
                continue;
            }
            // Two controls that merely touch, or share a strip one pixel wide, stay within the
            // tolerance; the shared area must exceed it in both directions.
            const QRect shared = g.intersected(s->geometry());
            // A group box frames what lies inside it: only a window over its frame
            // hides it.
            const bool hidden = c.kind == CtlKind::GroupBox
                                    ? s->geometry().contains(g)
                                    : shared.width() > kTolerance && shared.height() > kTolerance;
            if (hidden) {
                fault(c, "hidden behind " + NameOf(s));
                break;
            }
        }
    }
    for (std::size_t a = 0; a < shown.size(); ++a) {
        // Starting at a + 1 visits each pair once. The fault is then entered for both controls, so
        // either id leads to it.
        for (std::size_t b = a + 1; b < shown.size(); ++b) {
            const DlgControl& ca = t.controls[shown[a]];
            const DlgControl& cb = t.controls[shown[b]];
            // Group boxes are meant to enclose other controls, so they take no part.
            if (ca.kind == CtlKind::GroupBox || cb.kind == CtlKind::GroupBox)
                continue;
            QWidget* wa = controls[shown[a]];
            QWidget* wb = controls[shown[b]];
            if (IsSpinOnBuddy(wa, wb) || IsSpinOnBuddy(wb, wa))
                continue;
            const QRect shared = wa->geometry().intersected(wb->geometry());
            if (shared.width() > kTolerance && shared.height() > kTolerance) {
                fault(ca, "overlaps control " + std::to_string(cb.id));
                fault(cb, "overlaps control " + std::to_string(ca.id));
            }
        }
    }

    // Inner windows are checked against their own templates and add to the same report. Passing
    // false keeps the outermost window's picture in it.
    std::vector<CWnd*> panes;
    CollectPanes(host, panes);
    for (CWnd* pane : panes)
        CheckTemplateWindow(*pane, *TemplateOf(*pane), report, false);
}

}  // namespace

std::vector<int> Report::FailedIds() const
{
    // Keeps the order of first appearance and drops repeats. Faults of a window as a whole appear
    // as id 0, and equal ids from different templates fall together.
    std::vector<int> ids;
    for (const Fault& f : faults) {
        if (std::find(ids.begin(), ids.end(), f.controlId) == ids.end())
            ids.push_back(f.controlId);
    }
    return ids;
}

std::string Report::Describe() const
{
    // One line for each fault, such as "159/0: the window is not visible"; without faults the text
    // is empty, which suits a test's failure message.
    std::ostringstream out;
    for (const Fault& f : faults)
        out << f.templateId << "/" << f.controlId << ": " << f.what << "\n";
    return out.str();
}

const DlgTemplate* TemplateOf(const CWnd& window)
{
    if (auto* dialog = dynamic_cast<const CDialog*>(&window))
        return dialog->GetTemplate();
    if (auto* form = dynamic_cast<const CFormView*>(&window)) {
        // A form view knows only its template id, so the template is looked up in the resource
        // table; an id of 0 means it has none.
        return form->GetTemplateID() ? CResourceTable::Instance().FindDialog(form->GetTemplateID()) : nullptr;
    }
    return nullptr;
}

Report CheckRender(CWnd& window)
{
    if (const DlgTemplate* t = TemplateOf(window)) {
        Report report;
        CheckTemplateWindow(window, *t, report, true);
        return report;
    }
    QWidget* widget = window.GetWidget();
    // Without a widget there is nothing to grab, so the report holds this one fault and no
    // picture.
    if (!widget)
        return Report{{}, {{0, 0, "the window has no widget"}}};
    return CheckPlainWindow(*widget, static_cast<UINT>(window.GetDlgCtrlID()));
}

Report CheckPlainWindow(QWidget& window, UINT id)
{
    // The list of templates stays empty here, which tells this report from one made with a
    // template.
    Report report;
    report.image = window.grab().toImage();
    CheckWindowDraws(window, id, report.image, report.faults);
    return report;
}

}  // namespace render_check
