/*
 * Joins four line edits into one address field. Their texts hold the values, and Fields and
 * SetFields convert between text and numbers. Typing comes in through textEdited, which clamps a
 * full field, moves the focus on and calls onUserEdit; eventFilter handles the keys that cross
 * from one field to its neighbour. Text set by code raises no textEdited, so SetFields and
 * clamping don't report an edit by themselves.
 */
#include "platform/ui/IpAddressWidget.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

IpAddressWidget::IpAddressWidget(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < 4; ++i) {
        m_ranges[static_cast<std::size_t>(i)] = {0, 255};
        auto* edit = new QLineEdit(this);
        edit->setAlignment(Qt::AlignCenter);
        edit->setMaxLength(3);
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), edit));
        edit->installEventFilter(this);
        m_fields[static_cast<std::size_t>(i)] = edit;
        layout->addWidget(edit, 1);
        if (i < 3)
            layout->addWidget(new QLabel(QStringLiteral("."), this));
        connect(edit, &QLineEdit::textEdited, this, [this, i](const QString& text) {
            // Clamping waits for the third digit, because with a lower limit of 100 a first digit
            // 1 would at once become 100. Typing 300 in a 0..255 field gives 255 and moves on.
            if (text.size() == 3) {
                ClampField(i);
                if (i < 3)
                    FocusField(i + 1);
            }
            // Read after the clamp, so the callback gets the corrected number and not the typed
            // one.
            if (onUserEdit)
                onUserEdit(i, Fields()[static_cast<std::size_t>(i)]);
        });
        // Catches shorter entries: 5 with a lower limit of 10 becomes 10 on Return or when the
        // focus leaves.
        connect(edit, &QLineEdit::editingFinished, this, [this, i] { ClampField(i); });
    }
    setFocusProxy(m_fields[0]);
}

std::array<int, 4> IpAddressWidget::Fields() const
{
    std::array<int, 4> out{};
    for (std::size_t i = 0; i < 4; ++i) {
        const QString t = m_fields[i]->text();
        out[i] = t.isEmpty() ? -1 : t.toInt();
    }
    return out;
}

void IpAddressWidget::SetFields(const std::array<int, 4>& fields)
{
    for (std::size_t i = 0; i < 4; ++i) {
        m_fields[i]->setText(fields[i] < 0 ? QString() : QString::number(fields[i]));
    }
}

void IpAddressWidget::SetFieldRange(int field, int low, int high)
{
    if (field < 0 || field > 3)
        return;
    m_ranges[static_cast<std::size_t>(field)] = {low, high};
    // A value already entered is fitted to the new range at once.
    ClampField(field);
}

void IpAddressWidget::FocusField(int field)
{
    if (field < 0 || field > 3)
        return;
    QLineEdit* e = m_fields[static_cast<std::size_t>(field)];
    e->setFocus(Qt::OtherFocusReason);
    // With the text selected the next digit replaces it; a field already holding three digits
    // would otherwise accept no more.
    e->selectAll();
}

void IpAddressWidget::ClampField(int field)
{
    QLineEdit* e = m_fields[static_cast<std::size_t>(field)];
    // A blank field stays blank even when the lower limit is above 0.
    if (e->text().isEmpty())
        return;
    const auto [low, high] = m_ranges[static_cast<std::size_t>(field)];
    const int v = e->text().toInt();
    if (v > high)
        e->setText(QString::number(high));
    else if (v < low)
        e->setText(QString::number(low));
}

bool IpAddressWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    for (int i = 0; i < 4; ++i) {
        if (watched != m_fields[static_cast<std::size_t>(i)])
            continue;
        QLineEdit* e = m_fields[static_cast<std::size_t>(i)];
        // The dot is swallowed in an empty field too, so a second dot typed by mistake doesn't
        // skip a field.
        if (key->text() == QStringLiteral(".") && i < 3) {
            if (!e->text().isEmpty())
                FocusField(i + 1);
            return true;
        }
        // FocusField selects the previous field's text, so one more Backspace erases all of it.
        if (key->key() == Qt::Key_Backspace && e->text().isEmpty() && i > 0) {
            FocusField(i - 1);
            return true;
        }
        if (key->key() == Qt::Key_Right && e->cursorPosition() == e->text().size() && i < 3) {
            FocusField(i + 1);
            return true;
        }
        if (key->key() == Qt::Key_Left && e->cursorPosition() == 0 && i > 0) {
            FocusField(i - 1);
            return true;
        }
    }
    return false;
}
