#pragma once
// What frames and views are created with: the creation structure their
// PreCreateWindow may change, and the context a document template hands to a
// new frame (which view class to make, for which document).

#include "platform/ui/MessageMap.h"
#include "platform/ui/Rect.h"
#include "platform/ui/RuntimeClass.h"

class CDocTemplate;
class CDocument;
class CFrameWnd;
class CView;
class CWnd;

// A frame takes its document's title into its caption.
constexpr DWORD FWS_ADDTOTITLE = 0x00008000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_OVERLAPPEDWINDOW = 0x00CF0000;

struct CREATESTRUCT {
    DWORD style = 0;
    DWORD dwExStyle = 0;
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    CWnd* hwndParent = nullptr;
    const char* lpszName = "";
    void* lpCreateParams = nullptr;  // the frame's CCreateContext
};
using LPCREATESTRUCT = CREATESTRUCT*;

struct CCreateContext {
    const CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
    CDocTemplate* m_pNewDocTemplate = nullptr;
    CView* m_pLastView = nullptr;
    CFrameWnd* m_pCurrentFrame = nullptr;
};

// int OnCreate(LPCREATESTRUCT): -1 fails the creation.
#define ON_WM_CREATE() QVX_ON_WM(WM_CREATE, a_.result = self_.OnCreate(reinterpret_cast<::LPCREATESTRUCT>(a_.lParam)))
// void OnInitMenu(CMenu* pMenu): the frame's menu is about to open.
#define ON_WM_INITMENU()                                                                                               \
    QVX_ON_WM(WM_INITMENU, self_.OnInitMenu(::CMenu::FromHandle(reinterpret_cast<::HMENU>(a_.wParam))))
