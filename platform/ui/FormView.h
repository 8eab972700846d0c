#pragma once
// A view whose controls come from a dialog template (in dialog units, with
// the dialog font), in a scrolling area. Controls are reached by id like a
// dialog's (GetDlgItem, DDX through UpdateData); their notifications go to
// the view's message map.

#include "platform/ui/DialogUnits.h"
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

 private:
  void GrowWindowToShowForm();

  UINT m_nIDTemplate;
  CDialogUnits m_units{1, 1};
  QScrollArea* m_scroll = nullptr;
};
