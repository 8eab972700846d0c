/*
 * Filters what the user types or pastes through a validator on the Qt line edit. The validator is
 * rebuilt whenever the set changes or a widget is attached, so the set may be given before the
 * widget exists.
 */
#include "platform/ui/MFCMaskedEdit.h"

#include <QLineEdit>
#include <QValidator>

#include "platform/ui/Cp1252.h"

namespace {

// Holds its own copy of the characters: the widget may outlive the edit object.
class ValidCharsValidator : public QValidator {
public:
    ValidCharsValidator(std::string validChars, QObject* parent) : QValidator(parent), m_valid(std::move(validChars)) {}
    State validate(QString& input, int&) const override
    {
        return QStringToCp1252(input).find_first_not_of(m_valid) == std::string::npos ? Acceptable : Invalid;
    }

private:
    std::string m_valid;
};

}  // namespace

void CMFCMaskedEdit::SetValidChars(const std::string& validChars)
{
    m_validChars = validChars;
    Apply();
}

bool CMFCMaskedEdit::IsValidInput(const std::string& text) const
{
    if (m_validChars.empty())
        return true;
    return text.find_first_not_of(m_validChars) == std::string::npos;
}

void CMFCMaskedEdit::OnAttached()
{
    Apply();
}

void CMFCMaskedEdit::Apply()
{
    QLineEdit* edit = LineEdit();
    if (!edit)
        return;
    // Only a validator made here is taken off, so with an empty set one installed by other code
    // stays in place.
    if (auto* old = dynamic_cast<ValidCharsValidator*>(const_cast<QValidator*>(edit->validator()))) {
        edit->setValidator(nullptr);
        old->deleteLater();
    }
    if (!m_validChars.empty())
        edit->setValidator(new ValidCharsValidator(m_validChars, edit));
}
