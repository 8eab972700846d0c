#include "platform/ui/ToolTipCtrl.h"

#include <QWidget>
#include <algorithm>

#include "platform/ui/Cp1252.h"

CToolTipCtrl::~CToolTipCtrl() {
  const bool was = m_active;
  m_active = false;
  for (const Tool& t : m_tools) Apply(t);
  m_active = was;
}

BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD) {
  m_parent = pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr;
  return TRUE;
}

void CToolTipCtrl::Apply(const Tool& tool) const {
  CWnd* wnd = CWnd::FromHandle(tool.hwnd);
  QWidget* w = wnd ? wnd->GetWidget() : nullptr;
  if (!w) return;
  w->setToolTip(m_active ? Cp1252ToQString(tool.text) : QString());
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, const std::string& text, const CRect*, UINT_PTR) {
  if (!pWnd || !pWnd->GetSafeHwnd()) return FALSE;
  auto it = std::find_if(m_tools.begin(), m_tools.end(), [&](const Tool& t) { return t.hwnd == pWnd->GetSafeHwnd(); });
  if (it == m_tools.end()) it = m_tools.insert(m_tools.end(), Tool{pWnd->GetSafeHwnd(), {}});
  it->text = text;
  Apply(*it);
  return TRUE;
}

void CToolTipCtrl::DelTool(CWnd* pWnd, UINT_PTR) {
  if (!pWnd) return;
  auto it = std::find_if(m_tools.begin(), m_tools.end(), [&](const Tool& t) { return t.hwnd == pWnd->GetSafeHwnd(); });
  if (it == m_tools.end()) return;
  it->text.clear();
  Apply(*it);
  m_tools.erase(it);
}

void CToolTipCtrl::UpdateTipText(const std::string& text, CWnd* pWnd, UINT_PTR nIDTool) {
  AddTool(pWnd, text, nullptr, nIDTool);
}

std::string CToolTipCtrl::GetToolText(CWnd* pWnd) const {
  if (!pWnd) return {};
  auto it = std::find_if(m_tools.begin(), m_tools.end(), [&](const Tool& t) { return t.hwnd == pWnd->GetSafeHwnd(); });
  return it == m_tools.end() ? std::string() : it->text;
}

void CToolTipCtrl::Activate(BOOL bActivate) {
  m_active = bActivate != FALSE;
  for (const Tool& t : m_tools) Apply(t);
}

int CToolTipCtrl::SetMaxTipWidth(int iWidth) {
  const int old = m_maxWidth;
  m_maxWidth = iWidth;
  return old;
}
