/*
 * Builds the whole data set in one constructor, in an order that matters: questions first, then
 * wrong ids drawn from them, then the list is moved into the bank. The scope ids gathered in the
 * first loop become the leaves of the scope tree, so selection, questions and tree agree. Fixed
 * inputs and a fixed seed make separate runs comparable.
 */
#include "support/synthetic_bank.h"

#include <random>

namespace veyra::bench {

namespace {

// Of every five consecutive questions two are single choice and one is of each other type.
QuestionType typeAt(int k) {
    switch (k % 5) {
    case 0:
    case 1:
        return QuestionType::single;
    case 2:
        return QuestionType::multiple;
    case 3:
        return QuestionType::indefinite;
    default:
        return QuestionType::judge;
    }
}

} // namespace

SyntheticBank::SyntheticBank() {
    QList<Question> questions;
    questions.reserve(scopeCount * questionsPerScope);
    int number = 0;
    for (int s = 0; s < scopeCount; ++s) {
        const QString scope = QString::number(1000 + s);
        selection.append(scope);
        for (int k = 0; k < questionsPerScope; ++k) {
            // Runs on across scopes while k restarts: the first question of scope 1001 has id
            // 1001_0 and number 2501.
            ++number;
            const QString id = scope + u'_' + QString::number(k);
            questions.append(Question(
                id,
                k < questionsPerScope / 2 ? TrainingSubject::professional : TrainingSubject::legal,
                typeAt(k), scope, number,
                QStringLiteral("根据相关规定，下列关于鉴定意见的说法哪一项是正确的？第 %1 题")
                    .arg(number),
                {QStringLiteral("A. 选项一"), QStringLiteral("B. 选项二"),
                 QStringLiteral("C. 选项三"), QStringLiteral("D. 选项四")},
                {QStringLiteral("A. 选项一")}, QStringLiteral("暂无解析"), 1, 0, 0, 0, 0));
        }
    }
    std::mt19937_64 random(7);
    std::uniform_int_distribution<qsizetype> pick(0, questions.size() - 1);
    for (int w = 0; w < wrongCount; ++w) {
        // Fresh strings, as read from the preferences, not the bank's own.
        const QString& id = questions.at(pick(random)).id();
        wrongIds.append(QString(id.constData(), id.size()));
    }
    // Picks can repeat, so the list may end up shorter than wrongCount.
    wrongIds.removeDuplicates();
    // Leaves the local list moved from, so nothing below may read it.
    bank = QuestionBank(std::move(questions));

    QList<ExamScopeNode> categoryChildren;
    for (int f = 0; f < subfieldCount; ++f) {
        QList<ExamScopeNode> leaves;
        // Subfield 3 takes selection entries 12 to 15, scopes 1012 to 1015. The scope count must
        // be at least four times subfieldCount, or at() goes out of range.
        for (int s = f * 4; s < f * 4 + 4; ++s) {
            leaves.append(ExamScopeNode(selection.at(s), QStringLiteral("执业范围 %1").arg(s)));
        }
        subfields.append(ExamScopeNode(QStringLiteral("field_0_%1").arg(f),
                                       QStringLiteral("分领域 %1").arg(f), leaves));
    }
    root = ExamScopeNode(
        QStringLiteral("catalog_root"), QStringLiteral("考试范围"),
        {ExamScopeNode(QStringLiteral("category_0"), QStringLiteral("法医类"), subfields)});
}

const SyntheticBank& syntheticBank() {
    static const SyntheticBank instance;
    return instance;
}

} // namespace veyra::bench
