/*
 * Keeps a list of entries beside the stacked widget, the home page first and the visible page
 * last. Pushing adds an entry with a shared completion and returns a task that waits on it;
 * popping erases the entry, completes the wait and discards the page. Whenever the last entry
 * changes, _showTop brings its page forward, settles the keyboard focus and emits topChanged. The
 * completion outlives its entry because the waiting task holds it too.
 */
#include "widgets/navigator.h"

#include "widgets/focus_chain.h"

#include <QApplication>
#include <coroutine>

namespace veyra {

namespace detail {

// The result of one pushed page, shared by the stack entry and the opener's wait. The opener
// resumes from the event loop, never from inside the call that closed the page.
struct PageCompletion {
    bool done = false;
    QVariant result;
    std::coroutine_handle<> waiter;

    // The first result stands; later calls do nothing. The waiter is taken out as it is scheduled,
    // so it is resumed once.
    void complete(QVariant value) {
        if (done) {
            return;
        }
        done = true;
        result = std::move(value);
        if (const std::coroutine_handle<> handle = std::exchange(waiter, {})) {
            QMetaObject::invokeMethod(
                qApp, [handle] { handle.resume(); }, Qt::QueuedConnection);
        }
    }
};

struct PageClosed {
    std::shared_ptr<PageCompletion> completion;

    // A page can close before the wait begins, for instance from a topChanged handler; the result
    // is then taken without suspending.
    bool await_ready() const noexcept { return completion->done; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { completion->waiter = handle; }
    QVariant await_resume() const { return completion->result; }
};

} // namespace detail

namespace {

QCoro::Task<QVariant> resultOf(std::shared_ptr<detail::PageCompletion> completion) {
    // A named awaiter: GCC 12 destroys a temporary awaiter of a co_await twice.
    detail::PageClosed closed{std::move(completion)};
    co_return co_await closed;
}

} // namespace

Navigator::Navigator(QWidget* parent) : QStackedWidget(parent) {
    setObjectName(QStringLiteral("navigator"));
}

// Openers still waiting get an invalid result. They resume later from the event loop, when this
// navigator may be gone. The home entry has no completion to finish.
Navigator::~Navigator() {
    for (Entry& entry : _entries) {
        if (entry.completion) {
            entry.completion->complete({});
        }
    }
}

// The search starts at the parent, so a navigator passed in yields the one around it, not itself.
Navigator* Navigator::of(const QWidget* widget) {
    for (QWidget* ancestor = widget ? widget->parentWidget() : nullptr; ancestor;
         ancestor = ancestor->parentWidget()) {
        if (auto* navigator = qobject_cast<Navigator*>(ancestor)) {
            return navigator;
        }
    }
    return nullptr;
}

void Navigator::setHome(Page* page) {
    Q_ASSERT(_entries.empty());
    _entries.push_back(Entry{page, Route::page, nullptr, nullptr});
    addWidget(page);
    _showTop(nullptr);
}

QCoro::Task<QVariant> Navigator::push(Page* page, Route route) {
    // The focus is noted before the new page goes in, since showing that page moves it; pop hands
    // it back.
    if (Page* covered = top()) {
        _entries.back().focus = covered->focusWidget();
    }
    return resultOf(_insert(_entries.size(), page, route));
}

QCoro::Task<QVariant> Navigator::replace(Page* page, Page* replacement, Route route) {
    const auto it = _find(page);
    // The home page cannot be replaced, and an unknown page has no place to give: both cases
    // become a plain push.
    if (it == _entries.end() || it == _entries.begin()) {
        return push(replacement, route);
    }
    const auto position = static_cast<std::size_t>(it - _entries.begin());
    // The replacement goes in before the old page leaves. With home and A in the stack, B makes it
    // home, A, B and is shown; popping A then finds it no longer on top, so home never appears in
    // between. The position is kept as an index because inserting may invalidate the iterator.
    auto completion = _insert(position + 1, replacement, route);
    pop(page);
    return resultOf(std::move(completion));
}

std::shared_ptr<detail::PageCompletion> Navigator::_insert(std::size_t position, Page* page,
                                                           Route route) {
    auto completion = std::make_shared<detail::PageCompletion>();
    _entries.insert(_entries.begin() + static_cast<std::ptrdiff_t>(position),
                    Entry{page, route, completion, nullptr});
    addWidget(page);
    // A page inserted below others stays covered, and the visible page keeps the focus.
    if (position + 1 == _entries.size()) {
        _showTop(nullptr);
    }
    return completion;
}

void Navigator::pop(Page* page, QVariant result) {
    const auto it = _find(page);
    if (it == _entries.end() || it == _entries.begin()) {
        return;
    }
    const bool wasTop = it + 1 == _entries.end();
    // Copied because erasing destroys the entry, while its completion is still needed.
    const Entry entry = *it;
    _entries.erase(it);
    entry.completion->complete(std::move(result));
    // Null when popToHome drops an entry whose page was already destroyed: its opener is still
    // completed, but no widget is left to remove.
    if (page) {
        removeWidget(page);
        page->discard();
    }
    // Closing a covered page leaves the visible one and its focus alone.
    if (wasTop) {
        _showTop(_entries.back().focus);
    }
}

void Navigator::popToHome() {
    while (_entries.size() > 1) {
        pop(_entries.back().page.data());
    }
}

Page* Navigator::home() const {
    return _entries.empty() ? nullptr : _entries.front().page.data();
}

Page* Navigator::top() const {
    return _entries.empty() ? nullptr : _entries.back().page.data();
}

bool Navigator::contains(const Page* page) const {
    return std::any_of(_entries.begin(), _entries.end(),
                       [page](const Entry& entry) { return entry.page == page; });
}

Route Navigator::routeOf(const Page* page) const {
    for (const Entry& entry : _entries) {
        if (entry.page == page) {
            return entry.route;
        }
    }
    return Route::page;
}

std::vector<Navigator::Entry>::iterator Navigator::_find(const Page* page) {
    return std::find_if(_entries.begin(), _entries.end(),
                        [page](const Entry& entry) { return entry.page == page; });
}

void Navigator::_showTop(QWidget* focus) {
    Page* page = top();
    // The page comes forward first, since a widget on a hidden page gets the focus only once it is
    // shown. A remembered widget destroyed meanwhile arrives here as null, and the first in the
    // page is used unless the page already has the focus.
    setCurrentWidget(page);
    if (focus) {
        focus->setFocus(Qt::OtherFocusReason);
    } else if (!page->isAncestorOf(QApplication::focusWidget())) {
        focusFirstIn(page);
    }
    Q_EMIT topChanged();
}

} // namespace veyra
