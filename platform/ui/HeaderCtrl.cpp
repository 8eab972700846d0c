/*
 * Swaps the header's image list pointer and returns the previous one.
 */
#include "platform/ui/HeaderCtrl.h"

CImageList* CHeaderCtrl::SetImageList(CImageList* pImageList)
{
    CImageList* old = m_pImageList;
    m_pImageList = pImageList;
    return old;
}
