// veyra_art draws the application's icons and the login page's illustration and writes them
// into the source tree given as its argument. The build compiles it but never runs it; the
// pictures are committed, and it is run by hand after a change to the drawing.

#include "app_icon_art.h"
#include "ico_file.h"
#include "login_hero_art.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QList>
#include <QString>
#include <cstdio>

namespace {

// The window and the Windows icon use 16 to 128 px; the Linux desktop's hicolor theme also
// takes 256 px.
constexpr int kIconSizes[] = {16, 32, 48, 64, 128, 256};
constexpr int kLargestIcoSize = 128;

bool writePng(const QImage& image, const QString& path) {
    // Quality 0 asks for the strongest compression.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !image.save(path, "PNG", 0)) {
        std::fprintf(stderr, "veyra_art: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

bool writeFile(const QByteArray& bytes, const QString& path) {
    QFile file(path);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !file.open(QIODevice::WriteOnly) ||
        file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "veyra_art: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: veyra_art SOURCE_TREE\n");
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    if (!root.exists(QStringLiteral("src"))) {
        std::fprintf(stderr, "veyra_art: %s has no src folder\n", argv[1]);
        return 2;
    }

    bool written = true;
    QList<QImage> icons;
    for (const int size : kIconSizes) {
        const QImage icon = veyra::art::appIcon(size);
        if (size <= kLargestIcoSize) {
            icons.append(icon);
        }
        written &=
            writePng(icon, root.filePath(QStringLiteral("src/host/icons/veyra_%1.png").arg(size)));
    }
    written &= writeFile(veyra::art::icoFile(icons),
                         root.filePath(QStringLiteral("src/host/win/veyra_app.ico")));
    written &= writePng(veyra::art::loginHero(),
                        root.filePath(QStringLiteral("src/app/assets/images/login_hero.png")));
    return written ? 0 : 1;
}
