#pragma once

#include "widgets/page.h"

#include <functional>

namespace veyra {

// "关于 Veyra": the version, where the candidate's data and the support log are kept (each with
// a button that opens the folder), and the licences of what Veyra ships.
class AboutPage : public Page {
    Q_OBJECT

public:
    explicit AboutPage(QWidget* parent = nullptr);

    // Opens a folder in the system's file manager; true when that worked.
    using FolderOpener = std::function<bool(const QString& folder)>;
    // Replaces how folders are opened (tests); an empty opener restores the system's.
    static void setFolderOpener(FolderOpener opener);

private:
    QWidget* _folderCard(const QString& title, const QString& folder, const QString& name);
    QWidget* _licenceCard();
    void _openFolder(const QString& folder);
    void _close();
};

} // namespace veyra
