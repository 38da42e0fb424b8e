#include "ico_file.h"

#include <cstdint>

namespace veyra::art {

namespace {

void appendWord(QByteArray& bytes, std::uint16_t value) {
    bytes.append(static_cast<char>(value & 0xff));
    bytes.append(static_cast<char>(value >> 8));
}

void appendDword(QByteArray& bytes, std::uint32_t value) {
    appendWord(bytes, static_cast<std::uint16_t>(value & 0xffff));
    appendWord(bytes, static_cast<std::uint16_t>(value >> 16));
}

// The size byte of a directory entry: 0 stands for 256.
char sizeByte(int size) {
    return static_cast<char>(size == 256 ? 0 : size);
}

QByteArray dibOf(const QImage& source) {
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const int size = image.width();
    // Rows of the mask are padded to whole 32-bit words.
    const int maskStride = ((size + 31) / 32) * 4;
    const auto pixelBytes = static_cast<std::uint32_t>(size * size * 4);
    const auto maskBytes = static_cast<std::uint32_t>(maskStride * size);

    QByteArray dib;
    appendDword(dib, 40);                                   // header size
    appendDword(dib, static_cast<std::uint32_t>(size));     // width
    appendDword(dib, static_cast<std::uint32_t>(size * 2)); // colour rows and mask rows
    appendWord(dib, 1);                                     // planes
    appendWord(dib, 32);                                    // bits per pixel
    appendDword(dib, 0);                                    // uncompressed
    appendDword(dib, pixelBytes + maskBytes);
    appendDword(dib, 0);
    appendDword(dib, 0);
    appendDword(dib, 0);
    appendDword(dib, 0);

    // Bottom-up rows of B, G, R, A (not premultiplied), which is how Format_ARGB32 lies in
    // memory on a little-endian machine; written pixel by pixel to stay independent of that.
    for (int y = size - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < size; ++x) {
            dib.append(static_cast<char>(qBlue(row[x])));
            dib.append(static_cast<char>(qGreen(row[x])));
            dib.append(static_cast<char>(qRed(row[x])));
            dib.append(static_cast<char>(qAlpha(row[x])));
        }
    }
    for (int y = size - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        QByteArray mask(maskStride, '\0');
        for (int x = 0; x < size; ++x) {
            if (qAlpha(row[x]) < 128) {
                mask[x / 8] = static_cast<char>(mask[x / 8] | (0x80 >> (x % 8)));
            }
        }
        dib.append(mask);
    }
    return dib;
}

} // namespace

QByteArray icoFile(const QList<QImage>& images) {
    constexpr int kDirectorySize = 6;
    constexpr int kEntrySize = 16;

    QList<QByteArray> dibs;
    for (const QImage& image : images) {
        Q_ASSERT(image.width() == image.height() && image.width() <= 256);
        dibs.append(dibOf(image));
    }

    QByteArray file;
    appendWord(file, 0); // reserved
    appendWord(file, 1); // icon, not cursor
    appendWord(file, static_cast<std::uint16_t>(images.size()));
    auto offset = static_cast<std::uint32_t>(kDirectorySize + kEntrySize * images.size());
    for (qsizetype i = 0; i < images.size(); ++i) {
        file.append(sizeByte(images[i].width()));
        file.append(sizeByte(images[i].height()));
        file.append('\0'); // no palette
        file.append('\0'); // reserved
        appendWord(file, 1);
        appendWord(file, 32);
        appendDword(file, static_cast<std::uint32_t>(dibs[i].size()));
        appendDword(file, offset);
        offset += static_cast<std::uint32_t>(dibs[i].size());
    }
    for (const QByteArray& dib : dibs) {
        file.append(dib);
    }
    return file;
}

} // namespace veyra::art
