#include "pages/app_root_page.h"

#include "pages/exam_scope_page.h"
#include "pages/login_page.h"
#include "pages/main_shell_page.h"
#include "services/app_context.h"
#include "services/app_settings_service.h"
#include "services/auth_service.h"
#include "services/backup_service.h"
#include "services/practice_progress_service.h"
#include "services/question_bank_service.h"
#include "services/review_schedule_service.h"
#include "services/stored_services.h"
#include "services/timed_exam_service.h"
#include "theme.h"
#include "utils/detached_task.h"
#include "widgets/busy_indicator.h"
#include "widgets/buttons.h"
#include "widgets/error_display.h"
#include "widgets/error_page.h"
#include "widgets/navigator.h"
#include "widgets/text_label.h"

#include <QLabel>
#include <QVBoxLayout>
#include <functional>
#include <qcoro/qcorotimer.h>

namespace veyra {

namespace {

QWidget* whitePage(const QString& objectName) {
    auto* page = new QWidget;
    page->setObjectName(objectName);
    // Without this a plain child widget would not paint the Window colour set below.
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, Qt::white);
    page->setPalette(palette);
    return page;
}

// "正在启动…" under a spinner, on white.
QWidget* startingScreen() {
    QWidget* page = whitePage(QStringLiteral("startingScreen"));
    auto* layout = new QVBoxLayout(page);
    layout->addStretch(1);
    layout->addWidget(new BusyIndicator(36, 4, theme::rgb(theme::accent)), 0, Qt::AlignHCenter);
    layout->addSpacing(16);
    QLabel* text = centredText(QStringLiteral("正在启动…"), theme::font(14), theme::black(0.54));
    // One short line: laid out without the text-document machinery a wrapping label needs.
    text->setWordWrap(false);
    text->setObjectName(QStringLiteral("startingText"));
    layout->addWidget(text);
    layout->addStretch(1);
    return page;
}

// What a failed start-up leaves: the reason, and a way to try again.
QWidget* startupFailedScreen(const QString& detail, std::function<void()> retry) {
    QWidget* page = whitePage(QStringLiteral("startupFailedScreen"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(32, 32, 32, 32);
    layout->addStretch(1);
    QLabel* title = centredText(QStringLiteral("启动失败：无法读取或保存本机数据"), theme::font(16),
                                theme::black(0.87));
    title->setObjectName(QStringLiteral("startupFailedText"));
    layout->addWidget(title);
    layout->addSpacing(8);
    QLabel* reason = centredText(detail, theme::font(13), theme::black(0.54));
    reason->setObjectName(QStringLiteral("startupFailedDetail"));
    reason->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(reason);
    layout->addSpacing(24);
    auto* button = new FilledButton(QStringLiteral("重试"), theme::rgb(theme::accent));
    button->setObjectName(QStringLiteral("startupRetryButton"));
    button->setFixedSize(120, 40);
    button->setCornerRadius(20);
    button->setLabelFont(theme::font(14, QFont::Medium));
    // The page is the connection's context, so the handler is dropped together with the screen.
    QObject::connect(button, &QAbstractButton::clicked, page, std::move(retry));
    layout->addWidget(button, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return page;
}

} // namespace

// The signed-in shell of one account: the main shell, plus the work that follows its first
// frame (the bank's scope listener, then the bank load or the scope page).
class PostLoginShell : public Page {
public:
    // `startupDone` is called once the work after the first frame has ended, whichever way.
    PostLoginShell(QString key, std::function<void()> startupDone)
        : _key(std::move(key)), _startupDone(std::move(startupDone)) {
        setObjectName(QStringLiteral("postLoginShell"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        // May be an error display instead of the shell, which is why _shell is a plain QWidget and
        // bottomOverlayInset has to cast it.
        _shell = buildOrShowError([] { return new MainShellPage(MainShellPage::examTab); });
        layout->addWidget(_shell);
        // The counterpart of attachScopeListener in _afterFirstFrame: a shell that is put away
        // must not leave the listener behind.
        connect(this, &Page::discarded, this,
                [] { QuestionBankService::instance().detachScopeListener(); });
        AppContext::current().frames().addPostFrameCallback(
            [self = QPointer<PostLoginShell>(this)] {
                // The shell may have been deleted before the frame came.
                if (self) {
                    startDetached(self->_runAfterFirstFrame(), QStringLiteral("signed-in start"));
                }
            });
    }

    const QString& key() const { return _key; }

    int bottomOverlayInset() const override {
        const auto* page = qobject_cast<const Page*>(_shell);
        return page ? page->bottomOverlayInset() : 0;
    }

private:
    // `self` and `done` live in the coroutine's frame, because the shell can be deleted while this
    // waits. The early returns of _afterFirstFrame still lead to done(); a deleted shell reports
    // nothing.
    QCoro::Task<> _runAfterFirstFrame() {
        const QPointer<PostLoginShell> self(this);
        const std::function<void()> done = _startupDone;
        co_await _afterFirstFrame();
        if (self && done) {
            done();
        }
    }

    QCoro::Task<> _afterFirstFrame() {
        const QPointer<Page> self(this);
        if (!stillShown(self)) {
            co_return;
        }
        // Attached before the delay below, so that scope changes made during it are not missed.
        QuestionBankService::instance().attachScopeListener();
        if (_firstFrameDone) {
            co_return;
        }
        _firstFrameDone = true;
        co_await QCoro::sleepFor(AppContext::current().limits().shellStartDelay);
        // The user may have signed out during the delay; the members must not be touched before
        // this check.
        if (!stillShown(self)) {
            co_return;
        }
        // With scopes configured the bank is loaded. Without them there is nothing to load, so the
        // scope page opens over the shell, and the wait lasts until it is closed.
        if (AppSettingsService::instance().isExamScopeConfigured()) {
            // The exam tab shows the service's state; the summary it returns is not needed here.
            co_await QuestionBankService::instance().reloadForCurrentScopes();
        } else if (Navigator* navigator = Navigator::of(this);
                   navigator && !navigator->topmostOf<ExamScopePage>()) {
            // Unless the user has opened one in the meantime.
            co_await navigator->push(buildPageOrShowError([] { return new ExamScopePage; }),
                                     Route::fullScreenDialog);
        }
    }

    QString _key;
    std::function<void()> _startupDone;
    QWidget* _shell;
    bool _firstFrameDone = false;
};

AppRootPage::AppRootPage(QWidget* parent) : Page(parent), _layout(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("appRootPage"));
    _layout->setContentsMargins(0, 0, 0, 0);
    connect(&AuthService::instance(), &Observable::changed, this, &AppRootPage::_onAuthChanged);
    // Nothing is loaded yet, so this puts up the starting screen.
    _rebuild();
}

void AppRootPage::showEvent(QShowEvent* event) {
    Page::showEvent(event);
    // A widget gets a show event each time it is shown again, but the start-up must be scheduled
    // only once.
    if (_startupBegun) {
        return;
    }
    _startupBegun = true;
    // Loading the stored state reads and writes the disk on this thread; the starting screen
    // is on screen first.
    AppContext::current().frames().addPostFrameCallback([self = QPointer<AppRootPage>(this)] {
        if (Page::stillShown(self)) {
            startDetached(self->_startup(), QStringLiteral("start-up"));
        }
    });
}

QString AppRootPage::shellKey() const {
    // PostLoginShell has no Q_OBJECT macro, so qobject_cast cannot be used for it.
    const auto* shell = dynamic_cast<const PostLoginShell*>(_content);
    return shell ? shell->key() : QString();
}

int AppRootPage::bottomOverlayInset() const {
    const auto* shell = dynamic_cast<const PostLoginShell*>(_content);
    return shell ? shell->bottomOverlayInset() : 0;
}

QCoro::Task<> AppRootPage::_startup() {
    const QPointer<Page> self(this);
    try {
        // Both load synchronously from the preferences, so "together" is one after the other.
        // An import cut off by the end of the last run is finished first, so all read its end.
        BackupService::instance().init();
        initStoredServices(AppContext::current());
        co_await AuthService::instance().bootstrap();
    } catch (const std::exception& failure) {
        if (stillShown(self)) {
            _startupFailure = QString::fromUtf8(failure.what());
            _rebuild();
        }
        co_return;
    }
    if (stillShown(self)) {
        _scheduleApplyAuthState();
    }
}

void AppRootPage::_onAuthChanged() {
    if (AuthService::instance().isBootstrapping()) {
        return;
    }
    _scheduleApplyAuthState();
}

// Several changes before one frame schedule several calls. That is harmless: each reads the login
// state as it is then, and _rebuild keeps a login page or shell that still fits.
void AppRootPage::_scheduleApplyAuthState() {
    AppContext::current().frames().addPostFrameCallback([self = QPointer<AppRootPage>(this)] {
        // One read of the guarded pointer: GCC cannot tell that a second read is not null.
        AppRootPage* const page = self.data();
        if (page != nullptr && page->isStillShown()) {
            page->_applyAuthState();
        }
    });
}

void AppRootPage::_applyAuthState() {
    // A failed start-up stays on screen until a retry gets through.
    if (_startupFailure) {
        return;
    }
    // Nothing sets this back to true, so the starting and failed screens cannot return after this
    // point.
    _starting = false;
    _loggedIn = AuthService::instance().isLoggedIn();
    _rebuild();
}

void AppRootPage::_rebuild() {
    if (_starting) {
        if (_startupFailure) {
            _show(startupFailedScreen(*_startupFailure,
                                      [this] {
                                          // Cleared first: otherwise _rebuild would show the
                                          // failure again, and _applyAuthState would keep
                                          // returning early after a successful retry.
                                          _startupFailure.reset();
                                          _rebuild();
                                          startDetached(_startup(), QStringLiteral("start-up"));
                                      }),
                  Shown::startupFailed);
        } else if (_shownKind != Shown::starting || !_content) {
            // _shownKind is `starting` from the beginning, before any widget exists; the test of
            // _content is what lets the constructor's first call through.
            _show(startingScreen(), Shown::starting);
        }
        return;
    }
    if (!_loggedIn) {
        if (_shownKind == Shown::shell) {
            // The pages opened over the shell belong to the session that has ended.
            if (Navigator* navigator = Navigator::of(this)) {
                navigator->popToHome();
            }
        }
        // A login page that is already up is kept, so an auth change does not wipe what has been
        // typed.
        if (_shownKind != Shown::login) {
            _show(buildOrShowError([] { return new LoginPage; }), Shown::login);
        }
        return;
    }
    // The key ties a shell to its account: the user name "li" gives "shell_li", and no name gives
    // "shell_".
    const QString key =
        QStringLiteral("shell_") + AuthService::instance().username().value_or(QString());
    // The same key keeps the running shell and its state; another account gets a new one.
    if (_shownKind != Shown::shell || shellKey() != key) {
        _show(new PostLoginShell(key, [this] { Q_EMIT shellStartupDone(); }), Shown::shell);
    }
}

// Takes ownership of `content` through the layout. The members are updated before the old widget
// goes and before the signal is sent, so that handlers of either see the new state.
void AppRootPage::_show(QWidget* content, Shown kind) {
    QWidget* previous = _content;
    _content = content;
    _shownKind = kind;
    _layout->addWidget(content);
    if (previous) {
        _layout->removeWidget(previous);
        if (auto* page = qobject_cast<Page*>(previous)) {
            page->discard();
        } else {
            // Deferred, because the old widget may be the failed screen whose retry button is
            // still handling its click.
            previous->deleteLater();
        }
    }
    Q_EMIT shownChanged(kind);
}

} // namespace veyra
