#pragma once
// The header of a report list: its image list. An item of the header shows
// an image only where it asks for one by index; the list itself only makes
// the images available to the items.

#include "platform/ui/UiDefs.h"

class CImageList;
class QHeaderView;

class CHeaderCtrl {
public:
    explicit CHeaderCtrl(QHeaderView* header = nullptr) : m_header(header) {}

    // The list is not owned; it must outlive its use by the header. Returns
    // the list the header had before.
    CImageList* SetImageList(CImageList* pImageList);
    CImageList* GetImageList() const { return m_pImageList; }
    QHeaderView* Header() const { return m_header; }
    void Attach(QHeaderView* header) { m_header = header; }

private:
    QHeaderView* m_header = nullptr;
    CImageList* m_pImageList = nullptr;
};
