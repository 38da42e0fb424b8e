#pragma once

#include "widgets/page.h"

#include <QPointer>
#include <qcoro/qcorotask.h>

namespace veyra {

class ExamScopeSection;
class LogoutButton;
class ProfileHeader;

// The "我的" tab: who is logged in, the practice scopes chosen (with the way to change them),
// and logout after a confirmation. It keeps nothing of its own: everything shown comes from the
// settings service, and it redraws on each of its notifications.
class MinePage : public Page {
    Q_OBJECT

public:
    explicit MinePage(QWidget* parent = nullptr);

private:
    void _rebuild();
    // Opens the scope page as an ordinary page; a confirmed save is followed by a message.
    QCoro::Task<> _openExamScopeEditor();
    // Asks before logging out; only "退出" logs out.
    QCoro::Task<> _confirmLogout();
    QCoro::Task<> _openAbout();

    ProfileHeader* _profile;
    ExamScopeSection* _scopes;
    LogoutButton* _logout;
    // While the scope page or the logout dialog is open, a second request for it is ignored.
    QPointer<Page> _editor;
    QPointer<QWidget> _logoutDialog;
};

} // namespace veyra
