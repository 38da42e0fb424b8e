/*
 * Shows a build failure as a page of its own and leaves it through the navigator. The back button
 * and Escape both end in _close, and buildPageOrShowError returns such a page when the builder
 * throws, so its caller can push the result either way.
 */
#include "widgets/error_page.h"

#include "widgets/buttons.h"
#include "widgets/error_display.h"
#include "widgets/navigator.h"
#include "widgets/title_bar.h"

#include <QKeyEvent>
#include <QVBoxLayout>

namespace veyra {

ErrorPage::ErrorPage(const QString& description, QWidget* parent)
    : Page(parent), _display(new ErrorDisplay(description)) {
    setObjectName(QStringLiteral("errorPage"));
    // Lets the page itself hold the keyboard focus, so Escape can reach keyPressEvent without a
    // focused child.
    setFocusPolicy(Qt::StrongFocus);
    auto* bar = new TitleBar(QString());
    auto* back = new IconButton(Glyph::arrowBack, QStringLiteral("返回"));
    back->setObjectName(QStringLiteral("errorPageBackButton"));
    connect(back, &QAbstractButton::clicked, this, &ErrorPage::_close);
    bar->setLeading(back);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    // The stretch gives the display the height left below the bar.
    layout->addWidget(_display, 1);
}

void ErrorPage::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        _close();
        event->accept();
        return;
    }
    Page::keyPressEvent(event);
}

void ErrorPage::_close() {
    // Does nothing when no navigator is found for this page.
    if (Navigator* navigator = Navigator::of(this)) {
        navigator->pop(this);
    }
}

Page* buildPageOrShowError(const std::function<Page*()>& build) {
    try {
        return build();
    } catch (...) {
        return new ErrorPage(describeCurrentFailure());
    }
}

} // namespace veyra
