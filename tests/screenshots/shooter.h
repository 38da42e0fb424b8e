#pragma once

#include "support/gui_app.h"

#include <QString>
#include <stdexcept>
#include <string>

class QWidget;

namespace veyra::shots {

// Writes pictures of the window: OUTDIR/<state>@<ratio>x.png, the ratio being the pixel ratio
// the window is drawn at.
class Shooter {
public:
    explicit Shooter(QString folder);

    // `settle`: let pending layouts and paints finish first.
    void shoot(QWidget& window, const QString& state, bool settle = true);
    // The first page of a PDF file as OUTDIR/<state>@<ratio>x.png, rendered by poppler's
    // pdftoppm at 96 dpi times the ratio; throws when it cannot.
    void shootPdfPage(const QString& pdfPath, const QString& state, qreal ratio);
    int count() const { return _count; }

private:
    QString _folder;
    int _count = 0;
};

// The visible widget of that name, waited for; throws when it does not appear.
template <class T = QWidget> T* need(test::GuiApp& app, const QString& name) {
    T* widget = app.waitForWidget<T>(name);
    if (!widget) {
        throw std::runtime_error("no visible widget " + name.toStdString());
    }
    return widget;
}

void expect(bool condition, const char* what);
// Dismisses every bottom message, so that none covers a picture.
void clearMessages(test::GuiApp& app);
// A picture after animations and deferred rebuilds have had time to end.
void shootSettled(Shooter& shooter, QWidget& window, const QString& state);

} // namespace veyra::shots
