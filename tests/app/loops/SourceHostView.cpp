/*
 * Supplies the dialog template behind SourceHostView; AddTemplate puts it in the resource table,
 * before any view is opened.
 */
#include "SourceHostView.h"

#include "platform/ui/ResourceTable.h"

namespace loops_test {

IMPLEMENT_DYNCREATE(SourceHostView)

namespace {

// The kPlace label stays hidden: Embed and EmbedCommandPane only read its rectangle to position a
// pane.
constexpr DlgControl kHostControls[] = {
    dlg::EDITTEXT(SourceHostView::kListedEdit, 4, 4, 40, 12),
    dlg::LTEXT("", SourceHostView::kPlace, 4, 20, 246, 186, NOT_WS_VISIBLE),
};
constexpr DlgTemplate kHostTemplate{
    SourceHostView::kTemplate, "", 0, 0, 260, 220, WS_CHILD, "MS Shell Dlg", 8, kHostControls};

}  // namespace

void SourceHostView::AddTemplate()
{
    CResourceTable::Instance().AddDialog(kHostTemplate);
}

}  // namespace loops_test
