#pragma once

#include "widgets/page.h"

#include <QString>
#include <qcoro/qcorotask.h>

class QVBoxLayout;

namespace veyra {

// The bottom page of the window. It runs the start-up (settings, progress, the replay of the
// saved session) and then shows exactly one of: the starting screen, the login page, or the
// signed-in shell of the current account. What it shows changes only right after a frame,
// never inside a notification.
class AppRootPage : public Page {
    Q_OBJECT

public:
    explicit AppRootPage(QWidget* parent = nullptr);

    // What is shown now, for the window and its tests.
    enum class Shown { starting, startupFailed, login, shell };
    Shown shown() const { return _shownKind; }
    // The account key of the signed-in shell shown, empty otherwise.
    QString shellKey() const;

    int bottomOverlayInset() const override;

protected:
    void showEvent(QShowEvent* event) override;

Q_SIGNALS:
    // What the page shows has changed to `kind`.
    void shownChanged(veyra::AppRootPage::Shown kind);
    // The signed-in shell has done its work after its first frame: the bank load, or the scope
    // page opened (or found open already) and closed again.
    void shellStartupDone();

private:
    QCoro::Task<> _startup();
    void _onAuthChanged();
    void _applyAuthState();
    void _scheduleApplyAuthState();
    void _rebuild();
    void _show(QWidget* content, Shown kind);

    bool _startupBegun = false;
    bool _starting = true;
    bool _loggedIn = false;
    std::optional<QString> _startupFailure;
    Shown _shownKind = Shown::starting;
    QWidget* _content = nullptr;
    QVBoxLayout* _layout;
};

} // namespace veyra
