#pragma once
// A list of equally sized images for trees, report lists and buttons. A
// bitmap strip adds one image per cx pixels of its width; with ILC_MASK the
// mask colour becomes transparent.

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <vector>

#include "platform/ui/Size.h"
#include "platform/ui/UiDefs.h"

constexpr UINT ILC_MASK = 0x1;
constexpr UINT ILC_COLOR4 = 0x4;
constexpr UINT ILC_COLOR8 = 0x8;
constexpr UINT ILC_COLOR24 = 0x18;
constexpr UINT ILC_COLOR32 = 0x20;
constexpr COLORREF CLR_NONE = 0xFFFFFFFF;

class CImageList {
 public:
  BOOL Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow);
  // Adds the images of a strip; returns the index of the first, -1 on failure.
  int Add(const QImage& bitmap, COLORREF crMask = CLR_NONE);
  int Add(const QIcon& icon);
  BOOL Remove(int nImage);
  void DeleteImageList();
  int GetImageCount() const { return static_cast<int>(m_images.size()); }
  CSize GetImageSize() const { return {m_cx, m_cy}; }
  QPixmap GetPixmap(int nImage) const;
  QIcon GetIcon(int nImage) const;

 private:
  int m_cx = 16;
  int m_cy = 16;
  UINT m_flags = 0;
  std::vector<QPixmap> m_images;
};
