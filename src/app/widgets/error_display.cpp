/*
 * Turns an exception thrown while building a widget into a widget that shows its message.
 * buildOrShowError catches everything, describeCurrentFailure rethrows the active exception to
 * find its type, and the text goes into a wrapped label that the user can select and copy.
 */
#include "widgets/error_display.h"

#include "theme.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <exception>

namespace veyra {

namespace {

constexpr QRgb errorTextColor = 0xFFF44336;

} // namespace

ErrorDisplay::ErrorDisplay(const QString& description, QWidget* parent)
    : QWidget(parent), _label(new QLabel(description)) {
    setObjectName(QStringLiteral("errorDisplay"));
    _label->setObjectName(QStringLiteral("errorDisplayText"));
    _label->setFont(theme::font(13));
    _label->setAlignment(Qt::AlignCenter);
    _label->setWordWrap(true);
    _label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPalette palette = _label->palette();
    // WindowText is the palette role a QLabel draws its text in.
    palette.setColor(QPalette::WindowText, theme::rgb(errorTextColor));
    _label->setPalette(palette);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addWidget(_label);
}

QString ErrorDisplay::description() const {
    return _label->text();
}

void ErrorDisplay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
}

QString describeCurrentFailure() {
    try {
        // A bare throw raises the exception being handled again, so one function can sort out its
        // type for several catch blocks. With none active it would end the program through
        // std::terminate.
        throw;
    } catch (const std::exception& failure) {
        return QString::fromUtf8(failure.what());
    } catch (...) {
        return QStringLiteral("未知错误");
    }
}

QWidget* buildOrShowError(const std::function<QWidget*()>& build) {
    try {
        return build();
    } catch (...) {
        // Returned without a parent, so the caller has to place it in a layout or give it an
        // owner.
        return new ErrorDisplay(describeCurrentFailure());
    }
}

} // namespace veyra
