#pragma once

#include "widgets/page.h"

#include <QPointer>
#include <QStackedWidget>
#include <QVariant>
#include <memory>
#include <qcoro/qcorotask.h>
#include <vector>

namespace veyra {

namespace detail {
struct PageCompletion;
}

// How a pushed page presents itself: an ordinary page offers the way back with an arrow, a
// full-screen dialog with a close sign.
enum class Route { page, fullScreenDialog };

// The stack of pages of the window. The home page stays at the bottom; every other page is
// pushed above it and completes its opener's wait with a result when it closes.
class Navigator : public QStackedWidget {
    Q_OBJECT

public:
    explicit Navigator(QWidget* parent = nullptr);
    ~Navigator() override;

    // The navigator that shows `widget`, if any.
    static Navigator* of(const QWidget* widget);

    void setHome(Page* page);
    // Shows `page` above the others. Completes with the result `page` was closed with, or an
    // invalid QVariant when it was removed in any other way.
    QCoro::Task<QVariant> push(Page* page, Route route = Route::page);
    // Puts `replacement` in the place of `page`, whose opener gets an invalid result; completes
    // as push does, for `replacement`.
    QCoro::Task<QVariant> replace(Page* page, Page* replacement, Route route = Route::page);
    // Closes `page` (wherever it is in the stack, the home page excepted) with `result`.
    void pop(Page* page, QVariant result = {});
    // Closes every page above the home page, the top one first, without results.
    void popToHome();

    Page* home() const;
    Page* top() const;
    // The topmost page of type P in the stack, if any.
    template <class P> P* topmostOf() const {
        for (auto entry = _entries.rbegin(); entry != _entries.rend(); ++entry) {
            if (auto* page = qobject_cast<P*>(entry->page.data())) {
                return page;
            }
        }
        return nullptr;
    }
    int depth() const { return static_cast<int>(_entries.size()); }
    bool contains(const Page* page) const;
    Route routeOf(const Page* page) const;

Q_SIGNALS:
    void topChanged();

private:
    struct Entry {
        QPointer<Page> page;
        Route route = Route::page;
        std::shared_ptr<detail::PageCompletion> completion;
        // Where the keyboard focus was on this page when another one covered it.
        QPointer<QWidget> focus;
    };

    std::shared_ptr<detail::PageCompletion> _insert(std::size_t position, Page* page, Route route);
    std::vector<Entry>::iterator _find(const Page* page);
    void _showTop(QWidget* focus);

    std::vector<Entry> _entries;
};

} // namespace veyra
