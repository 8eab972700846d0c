#pragma once
// Tool tips for windows: a text per tool window, shown by Qt when the mouse
// rests on the tool. Qt watches the mouse itself, so RelayEvent has nothing to
// do; Activate(FALSE) hides every tip of this control until reactivated.

#include <string>
#include <vector>

#include "platform/ui/Wnd.h"

constexpr DWORD TTS_ALWAYSTIP = 0x01;
constexpr DWORD TTS_NOPREFIX = 0x02;
constexpr DWORD TTS_BALLOON = 0x40;

class CToolTipCtrl {
 public:
  CToolTipCtrl() = default;
  ~CToolTipCtrl();
  CToolTipCtrl(const CToolTipCtrl&) = delete;
  CToolTipCtrl& operator=(const CToolTipCtrl&) = delete;

  BOOL Create(CWnd* pParentWnd, DWORD dwStyle = 0);
  BOOL AddTool(CWnd* pWnd, const std::string& text, const CRect* lpRectTool = nullptr, UINT_PTR nIDTool = 0);
  void DelTool(CWnd* pWnd, UINT_PTR nIDTool = 0);
  void UpdateTipText(const std::string& text, CWnd* pWnd, UINT_PTR nIDTool = 0);
  // The tip of a tool; empty when it has none.
  std::string GetToolText(CWnd* pWnd) const;
  void Activate(BOOL bActivate);
  BOOL IsActive() const { return m_active; }
  void RelayEvent(MSG*) {}
  int SetMaxTipWidth(int iWidth);
  int GetToolCount() const { return static_cast<int>(m_tools.size()); }

 private:
  struct Tool {
    HWND hwnd = nullptr;
    std::string text;
  };
  void Apply(const Tool& tool) const;

  HWND m_parent = nullptr;
  bool m_active = true;
  int m_maxWidth = -1;
  std::vector<Tool> m_tools;
};
