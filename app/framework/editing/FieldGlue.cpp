#include "app/framework/editing/FieldGlue.h"

#include <QString>

#include "app/framework/units/NumberText.h"
#include "platform/ui/ComboBox.h"

namespace field_glue {

namespace {

// printf-like formatting of one double in the C locale for the formats the
// panes use: "%g", "%f", "%e" with an optional precision.
std::string FormatWith(double value, const char* format)
{
    std::string f = format != nullptr ? format : "%g";
    int precision = 6;
    char conversion = 'g';
    const size_t dot = f.find('.');
    if (!f.empty()) {
        conversion = f.back();
    }
    if (dot != std::string::npos) {
        precision = std::atoi(f.c_str() + dot + 1);
    }
    switch (conversion) {
    case 'f':
        return FormatFixed(value, precision);
    case 'e': {
        std::string text = FormatGeneral(value, precision + 1);
        return text;
    }
    default:
        return FormatGeneral(value, precision == 0 ? 1 : precision);
    }
}

}  // namespace

std::string FormatFieldDouble(double value, int digits, const char* format)
{
    std::string text = FormatWith(RoundToSignificant(value, digits), format);
    TrimBlanks(text);
    TrimTrailingZeros(text);
    TrimExponentZeros(text);
    return text;
}

void SelectEnum(QVXDataEditor& editor, int field, CComboBox& combo)
{
    int value = 0;
    int index = -1;
    if (editor.GetEnum(field, value)) {
        for (int i = 0; i < combo.GetCount(); ++i) {
            if (static_cast<int>(combo.GetItemData(i)) == value) {
                index = i;
                break;
            }
        }
    }
    combo.SetCurSel(index);
}

void FillEnum(QVXDataEditor& editor, int field, CComboBox& combo, int order)
{
    combo.ResetContent();
    QVXDataEditor::EnumEntries entries;
    editor.GetEnumEntries(field, entries);
    for (const QVXDataEditor::EnumEntry& entry : entries) {
        int at = combo.GetCount();
        if (order == 1) {
            for (int i = 0; i < combo.GetCount(); ++i) {
                if (static_cast<int>(combo.GetItemData(i)) > entry.value) {
                    at = i;
                    break;
                }
            }
        } else if (order != 0) {
            const QString text = QString::fromLatin1(entry.text.c_str());
            for (int i = 0; i < combo.GetCount(); ++i) {
                if (QString::fromLatin1(combo.GetLBText(i).c_str()).compare(text, Qt::CaseInsensitive) > 0) {
                    at = i;
                    break;
                }
            }
        }
        const int index = combo.InsertString(at, entry.text);
        combo.SetItemData(index, static_cast<DWORD_PTR>(static_cast<unsigned int>(entry.value)));
    }
    combo.SetCurSel(-1);
}

}  // namespace field_glue
