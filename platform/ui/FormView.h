#pragma once
// A view whose controls come from a dialog template (in dialog units, with
// the dialog font), in a scrolling area. Controls are reached by id like a
// dialog's (GetDlgItem, DDX through UpdateData); their notifications go to
// the view's message map.

#include <QPointer>

#include "platform/ui/DialogUnits.h"
#include "platform/ui/Size.h"
#include "platform/ui/View.h"

class QScrollArea;
struct DlgTemplate;

class CFormView : public CView {
    DECLARE_MESSAGE_MAP()

public:
    explicit CFormView(UINT nIDTemplate);
    ~CFormView() override;

    UINT GetTemplateID() const { return m_nIDTemplate; }
    const CDialogUnits& GetDialogUnits() const { return m_units; }
    void MapDialogRect(CRect* pRect) const { m_units.MapRect(pRect); }

    BOOL Create(CFrameWnd* pFrame, UINT nID, CCreateContext* pContext) override;
    QWidget* GetViewContainer() const override;
    // Shows the template's data (UpdateData(FALSE)), then CView's first update.
    void OnInitialUpdate() override;
    // Resizes the parent frame so that the form fits its view without scroll
    // bars; with bShrinkOnly the frame only gets smaller. A frame that is a tab
    // of the main frame's document area has the area's size: there the main
    // window grows (never shrinks) until the area shows the whole form, as far
    // as its screen has room.
    void ResizeParentToFit(BOOL bShrinkOnly = TRUE);

    // The form as its template draws it, in pixels.
    CSize GetTemplateFormSize() const { return m_templateSize; }
    // The smallest form on which every control is still whole: the template's
    // size, unless the view lays out for less room (LayoutForRoom).
    virtual CSize GetMinimumFormSize() const { return m_templateSize; }
    // Sizes the form for the room its area offers: as the template draws it
    // where there is room, down to its minimum size where there is less (a
    // view that has none below its template's size keeps it and scrolls).
    // Runs whenever the area changes size; a view whose controls come later
    // (panes it creates) calls it once they are there.
    void FitFormToRoom();

protected:
    // A view that lays out for less room than its template overrides this
    // and GetMinimumFormSize: it places its controls on a form of `size`
    // (between its minimum and the template's size).
    virtual void LayoutForRoom(const CSize& size) { (void)size; }

private:
    void GrowWindowToShowForm();

    UINT m_nIDTemplate;
    CDialogUnits m_units{1, 1};
    QScrollArea* m_scroll = nullptr;
    CSize m_templateSize;
    bool m_fitting = false;
    QPointer<QObject> m_roomWatcher;
};
