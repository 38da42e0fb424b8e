/*
 * Tests UTF-16 units for white space or ASCII and trims by narrowing a view, copying characters
 * only when something was cut.
 */
#include "data/ecma_text.h"

#include <algorithm>

namespace veyra {

bool isWideTextSpace(char16_t c) {
    switch (c) {
    case 0x0085:
    case 0x00A0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

// The second loop stops at begin, so a text of nothing but white space gives an empty view. For "
// a " begin becomes 1 and end 2. The view points into the caller's characters and must not outlive
// them.
QStringView trimmedTextView(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTextSpace(text[begin].unicode())) {
        ++begin;
    }
    while (end > begin && isTextSpace(text[end - 1].unicode())) {
        --end;
    }
    return text.sliced(begin, end - begin);
}

bool isAsciiText(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

bool isBlankText(QStringView text) {
    for (QChar c : text) {
        if (!isTextSpace(c.unicode())) {
            return false;
        }
    }
    return true;
}

QString trimmedText(const QString& text) {
    const QStringView trimmed = trimmedTextView(text);
    if (trimmed.size() == text.size()) {
        return text;
    }
    return trimmed.toString();
}

} // namespace veyra
