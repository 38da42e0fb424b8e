#pragma once

#include <QString>
#include <QStringView>

namespace veyra {

// isTextSpace from U+0085 on.
bool isWideTextSpace(char16_t c);

// White space as the client's text rules understand it: the Unicode White_Space characters
// (U+3000 and U+00A0 among them) plus the byte-order mark U+FEFF. Used for trimming and
// wherever a pattern says \s. Inline for the usual characters: every text is trimmed.
inline bool isTextSpace(char16_t c) {
    if (c < 0x85) {
        return c == 0x20 || (c >= 0x09 && c <= 0x0D);
    }
    return isWideTextSpace(c);
}

// The text without leading and trailing white space; shares the original when nothing is cut.
QString trimmedText(const QString& text);

// The same trimming on a view: the part of `text` without white space at either end.
QStringView trimmedTextView(QStringView text);

// True when every character of the text is ASCII.
bool isAsciiText(QStringView text);

// True when the text is empty after trimming.
bool isBlankText(QStringView text);

} // namespace veyra
