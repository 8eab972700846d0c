#pragma once
// The in-place editor of a CGridCtrl cell: asks the grid's parent before an
// edit begins (GVN_BEGINLABELEDIT) and tells it when the edit has ended
// (GVN_ENDLABELEDIT), at once when the program ends the edit, or as soon as
// the view has closed the editor when the user ends it.

#include <QPointer>
#include <QStyledItemDelegate>

class QTableWidget;

class GridDelegate : public QStyledItemDelegate {
public:
    // A cell with options is edited in a combo box (CBS_DROPDOWN: editable).
    static constexpr int kOptionsRole = Qt::UserRole + 4;
    static constexpr int kComboStyleRole = Qt::UserRole + 5;
    // A fixed (header) cell: drawn in the look's button colour at paint time,
    // so that a change of look reaches it.
    static constexpr int kFixedCellRole = Qt::UserRole + 8;

    explicit GridDelegate(QTableWidget* grid);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;

    bool IsEditing() const { return !m_editor.isNull(); }
    QWidget* Editor() const { return m_editor.data(); }
    // Commits and closes an open editor, then reports the end of the edit.
    void EndEditing();
    // Reports an edit that ended and was not reported yet.
    void FlushEnd();

protected:
    // A cell's text takes the look's colour unless that would not read on the
    // cell's background (one the program chose): then black or white.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    QTableWidget* m_grid;
    mutable QPointer<QWidget> m_editor;
    mutable bool m_pendingEnd = false;
    mutable int m_row = -1;
    mutable int m_column = -1;
    mutable QString m_oldText;
};
