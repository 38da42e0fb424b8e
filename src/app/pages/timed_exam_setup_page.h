#pragma once

#include "data/exam_scope_tree.h"
#include "services/timed_exam_service.h"
#include "widgets/page.h"

#include <QList>
#include <qcoro/qcorotask.h>

class QButtonGroup;
class QLabel;
class QSpinBox;
class QVBoxLayout;

namespace veyra {

class FilledButton;
class WrappedText;

// Where a timed exam is set up: the subject, for 专业能力 the whole subject or one subfield, the
// duration and the pass line, with the paper's composition by type shown before it starts.
// The choices are remembered; "开始考试" draws the paper and puts the exam page in this page's
// place.
class TimedExamSetupPage : public Page {
    Q_OBJECT

public:
    explicit TimedExamSetupPage(QWidget* parent = nullptr);

    const TimedExamChoices& choices() const { return _choices; }

private:
    QWidget* _section(const QString& title, QLayout* content);
    QLayout* _subjectChips();
    QLayout* _durationChips();
    QLayout* _passLineField();
    void _rebuildSubfields();
    void _updateComposition();
    TimedExamSetup _setup() const;
    QCoro::Task<> _start();

    TimedExamChoices _choices;
    QList<ExamScopeNode> _subfields;
    QWidget* _subfieldSection = nullptr;
    QVBoxLayout* _subfieldColumn = nullptr;
    QButtonGroup* _subfieldGroup = nullptr;
    QSpinBox* _passLine = nullptr;
    WrappedText* _composition = nullptr;
    FilledButton* _startButton = nullptr;
    bool _starting = false;
};

} // namespace veyra
