#pragma once

#include <QWidget>
#include <functional>

class QLabel;

namespace veyra {

// What stands in for a part of a screen that could not be built: the failure's description in
// red on white, centred. The rest of the window keeps working.
class ErrorDisplay : public QWidget {
    Q_OBJECT

public:
    explicit ErrorDisplay(const QString& description, QWidget* parent = nullptr);

    QString description() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* _label;
};

// The description of the exception being handled: its message, or "未知错误" when it is not a
// std::exception. Call only inside a catch block.
QString describeCurrentFailure();

// Builds a part of a screen; when building throws, an ErrorDisplay with the failure's
// description takes its place.
QWidget* buildOrShowError(const std::function<QWidget*()>& build);

} // namespace veyra
