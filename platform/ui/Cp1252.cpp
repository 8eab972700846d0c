#include "platform/ui/Cp1252.h"

#include "platform/com/Cp1252Table.h"

// The code page's one table is the COM layer's; this layer converts with it.

char16_t Cp1252ToUnicode(unsigned char byte)
{
    return qvx::com::cp1252ToChar(byte);
}

unsigned char UnicodeToCp1252(char16_t ch)
{
    const int byte = qvx::com::charToCp1252(ch);
    return byte > 0 ? static_cast<unsigned char>(byte) : 0;
}

QString Cp1252ToQString(std::string_view text)
{
    QString out;
    out.reserve(static_cast<qsizetype>(text.size()));
    for (char c : text)
        out.append(QChar(Cp1252ToUnicode(static_cast<unsigned char>(c))));
    return out;
}

std::string QStringToCp1252(const QString& text)
{
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t ch = text.at(i).unicode();
        if (ch == 0) {
            out.push_back('\0');
            continue;
        }
        // A surrogate pair is one character outside the code page: one '?'.
        if (QChar::isHighSurrogate(ch) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        const unsigned char b = UnicodeToCp1252(ch);
        out.push_back(b != 0 ? static_cast<char>(b) : '?');
    }
    return out;
}
