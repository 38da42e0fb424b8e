#pragma once

#include "widgets/page.h"

#include <functional>

namespace veyra {

class ErrorDisplay;

// What is pushed in place of a page that could not be built: the failure's description as the
// error display shows it, under a bar with the way back (also Escape).
class ErrorPage : public Page {
    Q_OBJECT

public:
    explicit ErrorPage(const QString& description, QWidget* parent = nullptr);

    ErrorDisplay* display() const { return _display; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void _close();

    ErrorDisplay* _display;
};

// Builds a page to push; when building throws, an ErrorPage with the failure's description
// takes its place, so that the failure shows where the page would have been.
Page* buildPageOrShowError(const std::function<Page*()>& build);

} // namespace veyra
