#pragma once
// STAND-IN for the views not built yet: a view that names its document and
// says plainly that the view is not built. Each template takes it until the
// view's own class is entered in the view class table.

#include "platform/ui/View.h"

class CPlaceholderView : public CView {
  DECLARE_DYNCREATE(CPlaceholderView)

 public:
  void OnInitialUpdate() override;

 protected:
  QWidget* CreateViewWidget(QWidget* parent) override;
};
