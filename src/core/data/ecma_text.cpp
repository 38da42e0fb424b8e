#include "data/ecma_text.h"

namespace veyra {

bool isTextSpace(char16_t c) {
    if (c <= 0x20) {
        return c == 0x20 || (c >= 0x09 && c <= 0x0D);
    }
    if (c < 0x85) {
        return false;
    }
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

QString trimmedText(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTextSpace(text[begin].unicode())) {
        ++begin;
    }
    while (end > begin && isTextSpace(text[end - 1].unicode())) {
        --end;
    }
    if (begin == 0 && end == text.size()) {
        return text;
    }
    return text.sliced(begin, end - begin);
}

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

bool isBlankText(QStringView text) {
    for (QChar c : text) {
        if (!isTextSpace(c.unicode())) {
            return false;
        }
    }
    return true;
}

} // namespace veyra
