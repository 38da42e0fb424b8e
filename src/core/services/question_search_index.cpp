/*
 * Finds the questions that hold every searched word, each word either in the question's folded
 * texts or in its note. The constructor joins all texts into one buffer, marks where each question
 * begins and counts every UTF-16 unit. search() drops redundant words, gives each remaining one
 * its rarest unit as an anchor and narrows a list of bank positions word by word. Words are
 * compared as they come, so the caller has to fold them the same way as the texts.
 */
#include "services/question_search_index.h"

#include "utils/search_text_folding.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace veyra {

namespace {

// Closes each text, so that a word without a line feed cannot match across two neighbouring texts.
constexpr char16_t textEnd = u'\n';

// Whether `word` starts at `start` of `data`, whose `size` units are all readable.
bool wordAt(const char16_t* data, qsizetype size, qsizetype start, QStringView word) {
    return start >= 0 && start + word.size() <= size &&
           std::memcmp(data + start, word.utf16(), static_cast<size_t>(word.size()) * 2) == 0;
}

// Ascending positions of both lists, each once.
std::vector<int> unite(const std::vector<int>& a, const std::vector<int>& b) {
    std::vector<int> united;
    united.reserve(a.size() + b.size());
    std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(united));
    return united;
}

// The words without those that lie inside another word: a question holding the longer one
// holds them too.
QStringList withoutImpliedWords(const QStringList& words) {
    QStringList kept;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& word = words.at(i);
        bool implied = word.isEmpty();
        for (qsizetype j = 0; j < words.size() && !implied; ++j) {
            // Only a strictly longer word can imply this one. Equal words are left to the check
            // below, or two copies would remove each other: ab, abc, abc leaves one abc.
            implied = j != i && words.at(j).size() > word.size() && words.at(j).contains(word);
        }
        if (!implied && !kept.contains(word)) {
            kept.append(word);
        }
    }
    return kept;
}

} // namespace

// Even an empty index has the closing entry in _starts, and the count table has a slot for every
// possible UTF-16 unit.
QuestionSearchIndex::QuestionSearchIndex() : _starts{0}, _unitCounts(0x10000, 0) {}

QuestionSearchIndex::QuestionSearchIndex(QuestionBank bank)
    : _bank(std::move(bank)), _unitCounts(0x10000, 0) {
    const QList<Question>& questions = _bank.questions();
    _starts.reserve(static_cast<size_t>(questions.size()) + 1);
    // Room for texts of a usual length, so that the buffer grows only for long ones.
    _text.reserve(questions.size() * 160);
    for (const Question& question : questions) {
        _starts.push_back(_text.size());
        appendFoldedSearchText(question.stem(), _text);
        _text.append(textEnd);
        for (const QString& option : question.options()) {
            appendFoldedSearchText(option, _text);
            _text.append(textEnd);
        }
        appendFoldedSearchText(question.explanation(), _text);
        _text.append(textEnd);
    }
    // The closing entry lets question p span _starts[p] to _starts[p + 1], the last question
    // included.
    _starts.push_back(_text.size());
    _text.squeeze();
    for (const QChar unit : std::as_const(_text)) {
        ++_unitCounts[unit.unicode()];
    }
}

QuestionSearchIndex::Word QuestionSearchIndex::_prepare(const QString& word) const {
    // The word must not be empty, which withoutImpliedWords ensures. Of equally rare units the
    // first wins: counts 900, 40, 40 put the anchor at 1.
    Word prepared{word, 0, _unitCounts[word.at(0).unicode()]};
    for (qsizetype at = 1; at < word.size(); ++at) {
        const quint32 count = _unitCounts[word.at(at).unicode()];
        if (count < prepared.anchorCount) {
            prepared.anchor = at;
            prepared.anchorCount = count;
        }
    }
    return prepared;
}

void QuestionSearchIndex::_scanAll(const Word& word, std::vector<int>& hits) const {
    // A unit that occurs nowhere in the buffer rules the word out here. Notes are not counted, so
    // search() looks through them separately.
    if (word.anchorCount == 0) {
        return;
    }
    const auto* data = reinterpret_cast<const char16_t*>(_text.utf16());
    const qsizetype size = _text.size();
    const QStringView whole(data, size);
    const QChar anchor = word.text.at(word.anchor);
    auto question = _starts.begin();
    // No word can start before offset 0, so its anchor cannot lie before this offset.
    qsizetype from = word.anchor;
    while (from < size) {
        const qsizetype found = whole.indexOf(anchor, from);
        if (found < 0) {
            return;
        }
        const qsizetype start = found - word.anchor;
        if (!wordAt(data, size, start, word.text)) {
            from = found + 1;
            continue;
        }
        // Matches come in rising order, so the lookup resumes at the last question found. With
        // starts 0, 12, 30 a match at 12 has 30 as the first later start, and the entry before it
        // is question 1.
        question = std::upper_bound(question, _starts.end(), start) - 1;
        hits.push_back(static_cast<int>(question - _starts.begin()));
        // One match per question is enough, so the scan jumps to the first place where the anchor
        // of a word in the next question can be. After the last question this is past the end and
        // the loop stops.
        from = *(question + 1) + word.anchor;
    }
}

bool QuestionSearchIndex::_textsHold(int position, const Word& word) const {
    if (word.anchorCount == 0) {
        return false;
    }
    // The view covers this question alone, so wordAt cannot accept a match that runs into the next
    // one.
    const qsizetype start = _starts[static_cast<size_t>(position)];
    const qsizetype size = _starts[static_cast<size_t>(position) + 1] - start;
    const auto* data = reinterpret_cast<const char16_t*>(_text.utf16()) + start;
    const QStringView texts(data, size);
    const QChar anchor = word.text.at(word.anchor);
    for (qsizetype found = texts.indexOf(anchor, word.anchor); found >= 0;
         found = texts.indexOf(anchor, found + 1)) {
        if (wordAt(data, size, found - word.anchor, word.text)) {
            return true;
        }
    }
    return false;
}

std::vector<QuestionSearchIndex::NotedQuestion>
QuestionSearchIndex::_notedQuestions(const QHash<QString, QString>& notes) const {
    std::vector<NotedQuestion> noted;
    for (auto note = notes.cbegin(); note != notes.cend(); ++note) {
        // Several positions can share an id, and each gets its own entry; a note whose id is not
        // in the bank adds none.
        for (int position = _bank.firstWithId(note.key()); position != -1;
             position = _bank.nextWithSameId(position)) {
            noted.push_back({position, foldSearchText(note.value())});
        }
    }
    // The hash has no useful order, while unite() and the walk beside the candidates in search()
    // both need ascending positions.
    std::sort(noted.begin(), noted.end(), [](const NotedQuestion& a, const NotedQuestion& b) {
        return a.position < b.position;
    });
    return noted;
}

QList<int> QuestionSearchIndex::search(const QStringList& words, const QStringList& allowedScopeIds,
                                       const QHash<QString, QString>& notes,
                                       const EarlierHits* earlier) const {
    QStringList kept = withoutImpliedWords(words);
    const std::vector<char> allowed = _bank.scopeMask(allowedScopeIds);
    if (kept.isEmpty() || std::find(allowed.begin(), allowed.end(), 1) == allowed.end()) {
        return {};
    }
    const QList<int>* within = nullptr;
    // Earlier hits can be reused when each earlier word lies inside a new one, as from ab to abc
    // but not back. They must be ascending and come from the same bank and notes, with scopes that
    // cover the present ones, or questions would be missed.
    if (earlier && narrows(earlier->words, words)) {
        within = &earlier->positions;
        // Every earlier hit holds each earlier word, and so every word inside one.
        kept.removeIf([earlier](const QString& word) {
            return std::any_of(earlier->words.begin(), earlier->words.end(),
                               [&word](const QString& old) { return old.contains(word); });
        });
    }
    const bool everyScope = std::find(allowed.begin(), allowed.end(), 0) == allowed.end();
    const std::vector<QuestionBank::Row>& rows = _bank.rows();
    const auto isAllowed = [&](int position) {
        return everyScope ||
               allowed[static_cast<size_t>(rows[static_cast<size_t>(position)].scope)];
    };

    // None: every question of the bank.
    std::optional<std::vector<int>> candidates;
    if (within) {
        candidates.emplace();
        std::copy_if(within->begin(), within->end(), std::back_inserter(*candidates), isAllowed);
    } else if (!everyScope) {
        candidates.emplace();
        for (int position = 0; position < static_cast<int>(rows.size()); ++position) {
            if (isAllowed(position)) {
                candidates->push_back(position);
            }
        }
    }

    // The rarest words first: they leave the fewest questions for the others.
    std::vector<Word> prepared;
    for (const QString& word : kept) {
        prepared.push_back(_prepare(word));
    }
    std::stable_sort(prepared.begin(), prepared.end(),
                     [](const Word& a, const Word& b) { return a.anchorCount < b.anchorCount; });
    const std::vector<NotedQuestion> noted = _notedQuestions(notes);

    for (const Word& word : prepared) {
        std::vector<int> next;
        // Only the first word can get here, when neither earlier hits nor a scope limit gave a
        // list; later words test just the questions that are left.
        if (!candidates) {
            _scanAll(word, next);
            std::vector<int> inNotes;
            for (const NotedQuestion& question : noted) {
                if (question.note.contains(word.text)) {
                    inNotes.push_back(question.position);
                }
            }
            if (!inNotes.empty()) {
                next = unite(next, inNotes);
            }
        } else {
            auto note = noted.begin();
            for (const int position : *candidates) {
                if (_textsHold(position, word)) {
                    next.push_back(position);
                    continue;
                }
                // Both lists ascend, so the note cursor never goes back: with notes at 2, 5, 9 and
                // candidates 4, 5 it moves to 5 for the first and matches there for the second.
                while (note != noted.end() && note->position < position) {
                    ++note;
                }
                if (note != noted.end() && note->position == position &&
                    note->note.contains(word.text)) {
                    next.push_back(position);
                }
            }
        }
        candidates = std::move(next);
        if (candidates->empty()) {
            break;
        }
    }
    // The list is set by now: kept can be empty only after earlier hits were reused, and then
    // those hits, limited to the allowed scopes, are the result.
    return QList<int>(candidates->begin(), candidates->end());
}

bool QuestionSearchIndex::narrows(const QStringList& previous, const QStringList& next) {
    // all_of is true for an empty list, yet a search without words returns no positions, so
    // reusing it would hide every hit.
    if (previous.isEmpty()) {
        return false;
    }
    return std::all_of(previous.begin(), previous.end(), [&next](const QString& word) {
        return std::any_of(next.begin(), next.end(),
                           [&word](const QString& longer) { return longer.contains(word); });
    });
}

} // namespace veyra
