#pragma once

#include "data/exam_scope_tree.h"
#include "models/practice_records.h"
#include "models/question_list.h"
#include "models/question_models.h"
#include "widgets/page.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QScrollArea;
class QStackedLayout;

namespace veyra {

class ActionButton;
class ExpandablePracticeMenu;
class WrappedText;

// The exam tab once a scope selection exists: the bank's summary for the active subject, why a
// list may be empty, and the three ways of practising. With 法律法规 active each way is one
// button with its count; with 专业能力 each opens a list of the selected subfields. "当前题库"
// opens the bank statistics.
//
// Everything shown is drawn from the services at each rebuild; the lists opened by a tap are
// the ones drawn for the screen that was tapped. While the tab is covered (a practice page is
// open) a notification only marks it stale, and it rebuilds when it shows again.
class MockTrainingPage : public Page {
    Q_OBJECT

public:
    enum class PracticeMenu { sequential, mock, wrong };

    explicit MockTrainingPage(QWidget* parent = nullptr);

    std::optional<PracticeMenu> expandedMenu() const { return _expandedMenu; }
    static PracticeMode modeOf(PracticeMenu menu);
    // The whole-subject mock paper of the last rebuild: the one its count shows and a tap opens.
    const QuestionList& drawnMockPaper() const { return _drawn.mock; }
    int rebuildCount() const { return _rebuildCount; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // What a rebuild drew from the services.
    struct Drawn {
        TrainingSubject subject = TrainingSubject::legal;
        TrainingSubject other = TrainingSubject::professional;
        QList<ExamScopeNode> subfields;
        QStringList wrongIds;
        QuestionList sequential;
        QuestionList mock;
        QuestionList wrong;
        int otherCount = 0;
        std::optional<QString> loadMessage;
    };

    void _onServiceChanged();
    void _rebuild();
    void _showLoading();
    void _showEmpty(const std::optional<QString>& loadMessage);
    void _showPanel();
    QWidget* _buildPanel();
    void _updateEntries();
    void _toggle(PracticeMenu menu);
    void _openSubjectPractice(PracticeMenu menu);
    void _openSubfield(int subfieldIndex, PracticeMenu menu);
    QuestionList _questionsFor(const ExamScopeNode& node, PracticeMenu menu) const;
    int _countFor(const ExamScopeNode& node, PracticeMenu menu) const;
    void _openPractice(PracticeMode mode, const QuestionList& questions);
    QCoro::Task<> _push(Page* page);
    void _showMessage(const QString& text);

    Drawn _drawn;
    std::optional<PracticeMenu> _expandedMenu;
    bool _stale = false;
    int _rebuildCount = 0;

    QStackedLayout* _stack;
    QWidget* _loading = nullptr;
    QWidget* _empty = nullptr;
    WrappedText* _emptyText = nullptr;
    QScrollArea* _panel = nullptr;
    QLabel* _summary = nullptr;
    QLabel* _switchHint = nullptr;
    QLabel* _subfieldHint = nullptr;
    QLabel* _loadMessage = nullptr;
    std::array<ActionButton*, 3> _buttons{};
    std::array<ExpandablePracticeMenu*, 3> _menus{};
    ActionButton* _statsButton = nullptr;
};

} // namespace veyra
