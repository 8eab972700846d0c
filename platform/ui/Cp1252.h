#pragma once
// Conversion between the program's single-byte Windows-1252 texts and Qt's
// strings, for display and for reading what the user typed. Every byte value
// round-trips; the five bytes the code page leaves undefined (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) map to the C1 control characters of the same value. Characters
// the code page cannot hold become '?'.

#include <QString>
#include <string>
#include <string_view>

QString Cp1252ToQString(std::string_view text);
std::string QStringToCp1252(const QString& text);
// One character: the code point of a byte, and the byte of a code point (0 when
// the code page has no byte for it).
char16_t Cp1252ToUnicode(unsigned char byte);
unsigned char UnicodeToCp1252(char16_t ch);
