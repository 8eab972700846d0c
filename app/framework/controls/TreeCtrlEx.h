#pragma once
// A tree that can make a drag image also without an image list: the item's
// text in grey on pure green, green being the image list's mask colour.

#include "platform/ui/ImageList.h"
#include "platform/ui/TreeCtrl.h"

class CTreeCtrlEx : public CTreeCtrl {
public:
    static constexpr COLORREF kDragMaskColor = 0x00FF00;

    // The caller owns the list; null on failure.
    CImageList* CreateDragImageEx(HTREEITEM hItem);
};
