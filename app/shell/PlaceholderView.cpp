/*
 * Fills the view with one centred label and, after the base class's initial update, writes the
 * document's title into it; with no document the text starts at the colon.
 */
#include "app/shell/PlaceholderView.h"

#include <QLabel>

#include "platform/ui/Cp1252.h"
#include "platform/ui/Document.h"

IMPLEMENT_DYNCREATE(CPlaceholderView)

QWidget* CPlaceholderView::CreateViewWidget(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

void CPlaceholderView::OnInitialUpdate()
{
    CView::OnInitialUpdate();
    const std::string name = GetDocument() ? GetDocument()->GetTitle() : std::string();
    if (auto* label = qobject_cast<QLabel*>(GetWidget()))
        label->setText(Cp1252ToQString(name + ": this page has no view"));
}
