#pragma once

#include "services/question_bank.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

namespace veyra {

// What the question search looks through: every question's stem, options and explanation,
// folded (search_text_folding.h) into one buffer, each text followed by a line break, with
// where each question's texts start. Search words never hold white space, so no hit can run
// from one text into the next. Built once per bank; immutable.
//
// A word is looked for by its rarest unit (counted over the whole buffer when the index is
// built): a vectorised scan for that unit, then a comparison of the word around each place it
// occurs. After a question's first hit the scan goes on at the next question.
class QuestionSearchIndex {
public:
    // An index of no questions.
    QuestionSearchIndex();
    explicit QuestionSearchIndex(QuestionBank bank);

    const QuestionBank& bank() const { return _bank; }
    // The UTF-16 units the folded texts take, line breaks included.
    qsizetype textSize() const { return _text.size(); }

    // The hits of an earlier search: its words and the positions found for them.
    struct EarlierHits {
        QStringList words;
        QList<int> positions;
    };

    // Bank positions, ascending, of the questions of `allowedScopeIds` that hold every one of
    // `words` (folded, as searchQueryWords gives them), each word in any of the question's
    // texts or in its note. `notes` maps question ids to note texts as written. No words, no
    // hits.
    //
    // `earlier`, the hits of a search over the same scopes and notes, spares work while a query
    // is typed: when the new words narrow its words (see narrows), only its positions are
    // looked at, and only for the words that no earlier word holds. Otherwise it is ignored.
    QList<int> search(const QStringList& words, const QStringList& allowedScopeIds,
                      const QHash<QString, QString>& notes,
                      const EarlierHits* earlier = nullptr) const;

    // Whether every question holding all of `next` also holds all of `previous`, because each
    // word of `previous` lies inside a word of `next`: a search for `next` then needs to look at
    // the hits of `previous` only. This is the typing case: a word grows, or a word is added.
    static bool narrows(const QStringList& previous, const QStringList& next);

private:
    struct Word {
        QStringView text;
        qsizetype anchor = 0; // the offset of its rarest unit
        quint32 anchorCount = 0;
    };
    // A question with a note, and the note folded.
    struct NotedQuestion {
        int position;
        QString note;
    };

    Word _prepare(const QString& word) const;
    // Appends the positions of the questions whose texts hold `word`, ascending.
    void _scanAll(const Word& word, std::vector<int>& hits) const;
    bool _textsHold(int position, const Word& word) const;
    std::vector<NotedQuestion> _notedQuestions(const QHash<QString, QString>& notes) const;

    QuestionBank _bank;
    QString _text;
    // Where each question's texts start in _text, and at the end the size of _text.
    std::vector<qsizetype> _starts;
    // How often each UTF-16 unit occurs in _text.
    std::vector<quint32> _unitCounts;
};

} // namespace veyra
