#include "platform/ui/FormView.h"

#include <algorithm>

#include <QScrollArea>
#include <QWidget>

#include "platform/ui/Cp1252.h"
#include "platform/ui/DialogFont.h"
#include "platform/ui/FaultReporter.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/ResourceTable.h"
#include "platform/ui/TemplateBuilder.h"

BEGIN_MESSAGE_MAP(CFormView, CView)
END_MESSAGE_MAP()

CFormView::CFormView(UINT nIDTemplate) : m_nIDTemplate(nIDTemplate) {}

CFormView::~CFormView() = default;

QWidget* CFormView::GetViewContainer() const { return m_scroll ? m_scroll : GetWidget(); }

BOOL CFormView::Create(CFrameWnd* pFrame, UINT nID, CCreateContext* pContext) {
  if (!pFrame || GetSafeHwnd()) return FALSE;
  const DlgTemplate* t = CResourceTable::Instance().FindDialog(m_nIDTemplate);
  if (!t) {
    ReportHandlerFault("CFormView::Create", "no dialog template " + std::to_string(m_nIDTemplate));
    return FALSE;
  }
  CREATESTRUCT cs;
  cs.style = WS_CHILD | WS_VISIBLE | WS_BORDER;
  cs.hwndParent = pFrame;
  if (!PreCreateWindow(cs)) return FALSE;

  m_scroll = new QScrollArea(pFrame->GetWidget());
  m_scroll->setObjectName(QStringLiteral("FormView%1").arg(m_nIDTemplate));
  m_scroll->setFrameShape((cs.style & WS_BORDER) ? QFrame::StyledPanel : QFrame::NoFrame);
  m_scroll->setWidgetResizable(false);
  auto* form = new QWidget();
  const QFont font = DialogFont(t->fontFace, t->pointSize);
  form->setFont(font);
  m_units = CDialogUnits::FromFont(font);
  const CRect r = m_units.Map(0, 0, t->cx, t->cy);
  form->resize(r.Width(), r.Height());
  m_scroll->setWidget(form);
  // The scroll area goes with the view's window.
  QObject::connect(form, &QObject::destroyed, m_scroll, [scroll = m_scroll] { scroll->deleteLater(); });

  AttachWidget(form, true);
  m_dwStyle = cs.style;
  SetDlgCtrlID(static_cast<int>(nID));
  CTemplateBuilder(m_units).Build(*this, t->controls);
  if (!CView::AttachToFrame(pFrame, pContext)) return FALSE;
  return TRUE;
}

void CFormView::OnInitialUpdate() {
  UpdateData(FALSE);
  CView::OnInitialUpdate();
}

void CFormView::ResizeParentToFit(BOOL bShrinkOnly) {
  CFrameWnd* frame = GetParentFrame();
  QWidget* form = GetWidget();
  if (!frame || !frame->GetWidget() || !m_scroll || !form) return;
  QWidget* top = frame->GetWidget();
  // The frame grows or shrinks by what the view's area lacks or has too much.
  const QSize inner = m_scroll->viewport()->size();
  int dx = form->width() - inner.width();
  int dy = form->height() - inner.height();
  if (bShrinkOnly) {
    dx = std::min(dx, 0);
    dy = std::min(dy, 0);
  }
  if (dx == 0 && dy == 0) return;
  top->resize(top->width() + dx, top->height() + dy);
}
