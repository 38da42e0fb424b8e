#pragma once

#include <QWidget>
#include <functional>

namespace veyra {

// What a tab that needs a scope selection shows without one: what to do, and the button that
// does it.
class ExamSetupPrompt : public QWidget {
public:
    explicit ExamSetupPrompt(std::function<void()> action, QWidget* parent = nullptr);
};

} // namespace veyra
