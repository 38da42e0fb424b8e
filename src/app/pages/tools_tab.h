#pragma once

#include "widgets/icon_glyph.h"
#include "widgets/page.h"

#include <QColor>
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace veyra {

class ToolEntryCard;

// The tools tab once a scope selection exists: one entry card per tool, built from one table.
// Each entry says what the tool does, shows a count or status where one applies, and is
// disabled, with the reason in its line, while what it needs is missing (a tool that draws from
// the bank waits while the bank loads or is empty). Everything shown is drawn from the services
// at each rebuild.
class ToolsTab : public Page {
    Q_OBJECT

public:
    explicit ToolsTab(QWidget* parent = nullptr);

    // What an entry shows now.
    struct EntryState {
        QString line;
        QString status;
        QColor statusColor;
        bool enabled = true;
    };

    // Why a tool that draws from the bank cannot open now (the bank loads or is empty); nothing
    // when it can.
    static std::optional<QString> bankUnavailableReason();
    // Opens the search over the bank (the shell's Ctrl+F comes here too).
    void openSearch();

    // The card of the entry with that name ("timedExam", "examHistory"), for tests.
    ToolEntryCard* entry(const QString& name) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Entry {
        QString name;
        Glyph glyph;
        QString title;
        QRgb color;
        std::function<EntryState()> state;
        std::function<void()> open;
        ToolEntryCard* card = nullptr;
    };

    QList<Entry> _entryTable();
    void _rebuild();
    EntryState _timedExamState() const;
    void _openTimedExam();
    void _openFlagged();
    void _openBackup();
    void _openReview();
    QCoro::Task<> _pushReview(Page* page);
    QCoro::Task<> _push(Page* page);

    QList<Entry> _entries;
};

} // namespace veyra
