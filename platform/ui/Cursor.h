#pragma once
// Mouse cursors: the standard shapes by their resource names and cursors made
// from images with a hot spot. A cursor is a handle that lives as long as the
// process. SetCursor shows a cursor over the window under the mouse until the
// mouse leaves it; SetWindowCursor gives a window its own cursor.

#include <QImage>

#include "platform/ui/Point.h"
#include "platform/ui/UiDefs.h"

class CWnd;
class QCursor;

struct HCURSOR__;
using HCURSOR = HCURSOR__*;

// Standard cursor ids (pass as LoadStandardCursor's argument).
constexpr UINT IDC_ARROW = 32512;
constexpr UINT IDC_IBEAM = 32513;
constexpr UINT IDC_WAIT = 32514;
constexpr UINT IDC_CROSS = 32515;
constexpr UINT IDC_UPARROW = 32516;
constexpr UINT IDC_SIZENWSE = 32642;
constexpr UINT IDC_SIZENESW = 32643;
constexpr UINT IDC_SIZEWE = 32644;
constexpr UINT IDC_SIZENS = 32645;
constexpr UINT IDC_SIZEALL = 32646;
constexpr UINT IDC_NO = 32648;
constexpr UINT IDC_HAND = 32649;
constexpr UINT IDC_APPSTARTING = 32650;

// Null for an unknown id.
HCURSOR LoadStandardCursor(UINT nIDCursor);
// A cursor of the image of the resource table (CResourceTable::AddImage),
// with its hot spot; null without that image.
HCURSOR LoadCursorFromResource(UINT nIDResource, CPoint hotSpot);
HCURSOR CreateCursorFromImage(const QImage& image, CPoint hotSpot);
// The Qt cursor of a handle (null for none).
const QCursor* CursorOf(HCURSOR hCursor);

// Shows the cursor over the window under the mouse; returns the one before.
HCURSOR SetCursor(HCURSOR hCursor);
HCURSOR GetCursor();
// The window's own cursor while the mouse is over it (null: its parent's).
void SetWindowCursor(CWnd* pWnd, HCURSOR hCursor);
// The window that WM_SETCURSOR is asking about: SetCursor shows its cursor
// there (set by the window layer while it sends WM_SETCURSOR).
void SetCursorWindow(CWnd* pWnd);
