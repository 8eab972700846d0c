#pragma once
// The view of a document template whose view id has no class in the view
// class table (a template added without its view): it names its document and
// says that the page has no view. Every template of the program has its
// class; the render check fails when a template reaches this one.

#include "platform/ui/View.h"

class CPlaceholderView : public CView {
    DECLARE_DYNCREATE(CPlaceholderView)

public:
    void OnInitialUpdate() override;

protected:
    QWidget* CreateViewWidget(QWidget* parent) override;
};
