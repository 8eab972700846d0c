/*
 * Runs the in-place edit of a grid cell and reports its start and end to the grid's parent.
 * createEditor asks for permission and saves the cell's position and old text; destroyEditor marks
 * the end as pending; FlushEnd sends it once and puts the old text back if the parent objects.
 * FlushEnd is reached directly from EndEditing or through a zero timer when the view closes the
 * editor. The delegate also picks a readable text colour when cells are painted.
 */
#include "platform/ui/GridDelegate.h"

#include <cstdlib>

#include <QComboBox>
#include <QTableWidget>
#include <QTimer>

#include "platform/ui/ControlSupport.h"
#include "platform/ui/GridCtrl.h"

namespace {

// The result stays 0 if no window receives the call, and both callers take 0 as consent.
LRESULT NotifyGrid(QTableWidget* grid, UINT code, int row, int column)
{
    NM_GRIDVIEW nm;
    nm.hdr.code = code;
    nm.iRow = row;
    nm.iColumn = column;
    LRESULT result = 0;
    RouteToWnd(grid, "grid notification", [&](CWnd& w) { result = w.NotifyParent(nm.hdr); });
    return result;
}

}  // namespace

GridDelegate::GridDelegate(QTableWidget* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Asked before anything is saved, so a refusal leaves the delegate's state untouched; on a
    // null editor the view opens no edit.
    if (NotifyGrid(m_grid, GVN_BEGINLABELEDIT, index.row(), index.column()) < 0)
        return nullptr;
    QWidget* editor = nullptr;
    const QVariant options = index.data(kOptionsRole);
    if (options.isValid()) {
        auto* combo = new QComboBox(parent);
        combo->setEditable((index.data(kComboStyleRole).toUInt() & CBS_TYPEMASK) == CBS_DROPDOWN);
        combo->addItems(options.toStringList());
        editor = combo;
    } else {
        editor = QStyledItemDelegate::createEditor(parent, option, index);
    }
    m_editor = editor;
    m_row = index.row();
    m_column = index.column();
    m_oldText = index.data(Qt::DisplayRole).toString();
    return editor;
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        const QString text = index.data(Qt::DisplayRole).toString();
        const int at = combo->findText(text);
        if (at >= 0)
            combo->setCurrentIndex(at);
        else if (combo->isEditable())
            combo->setEditText(text);
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        model->setData(index, combo->currentText(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

void GridDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const
{
    if (editor == m_editor) {
        m_editor = nullptr;
        // Also set when the user cancels with Escape, since the view destroys the editor then too;
        // the parent hears of the end in either case.
        m_pendingEnd = true;
    }
    QStyledItemDelegate::destroyEditor(editor, index);
    // The view is still closing the editor: the parent hears of it afterwards.
    QPointer<GridDelegate> self(const_cast<GridDelegate*>(this));
    // The grid as context drops the call if the grid is gone, and the QPointer guards against a
    // deleted delegate. If EndEditing has already reported, FlushEnd finds nothing pending.
    QTimer::singleShot(0, m_grid, [self] {
        if (self)
            self->FlushEnd();
    });
}

void GridDelegate::EndEditing()
{
    if (QWidget* editor = m_editor.data()) {
        // Commit comes before close, so that the cell has its new text when the parent is told.
        // Closing makes the view call destroyEditor, which sets the pending mark that FlushEnd
        // needs.
        emit commitData(editor);
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
    FlushEnd();
}

void GridDelegate::FlushEnd()
{
    if (!m_pendingEnd)
        return;
    // Cleared and copied before the call, because the parent's handler may end or start an edit. A
    // nested FlushEnd then sends nothing twice, and a new createEditor cannot change the position
    // or text used below.
    m_pendingEnd = false;
    const int row = m_row;
    const int column = m_column;
    const QString oldText = m_oldText;
    if (NotifyGrid(m_grid, GVN_ENDLABELEDIT, row, column) < 0) {
        // The item is looked up afterwards because the handler may have removed the row.
        if (QTableWidgetItem* item = m_grid->item(row, column))
            item->setText(oldText);
    }
}

void GridDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const bool ownBack = index.data(Qt::BackgroundRole).isValid();
    const bool fixed = index.data(kFixedCellRole).toBool();
    if (!ownBack && fixed)
        option->backgroundBrush = option->palette.button();
    if (index.data(Qt::ForegroundRole).isValid())
        return;
    // The text colour the look gives, unless it would not read on the cell's
    // background (a colour the program chose for the cell or the grid).
    const QColor back = ownBack || fixed ? option->backgroundBrush.color() : option->palette.color(QPalette::Base);
    const QColor text = fixed ? option->palette.color(QPalette::ButtonText) : option->palette.color(QPalette::Text);
    // Lightness runs from 0 to 255. Black text (0) on dark blue (0, 0, 128), lightness 64, differs
    // by 64, less than 96; as 64 is below 128, the text turns white.
    const bool reads = std::abs(back.lightness() - text.lightness()) >= 96;
    option->palette.setColor(QPalette::Text, reads                    ? text
                                             : back.lightness() < 128 ? QColor(Qt::white)
                                                                      : QColor(Qt::black));
}
