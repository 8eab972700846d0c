/*
 * Puts one centred label into the pane's content layout on creation and routes command 57670 to
 * the help counter; creation succeeds even without a content widget.
 */
#include "app/shell/StandInPane.h"

#include <QLabel>
#include <QLayout>

BEGIN_MESSAGE_MAP(CStandInPane, CDockablePane)
    ON_WM_CREATE()
    ON_COMMAND(57670, &CStandInPane::OnHelp)
END_MESSAGE_MAP()

int CStandInPane::OnCreate(LPCREATESTRUCT)
{
    if (QWidget* content = GetContent()) {
        auto* label = new QLabel(QStringLiteral("Not built"));
        label->setAlignment(Qt::AlignCenter);
        if (content->layout())
            content->layout()->addWidget(label);
    }
    return 0;
}
