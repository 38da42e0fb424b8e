#pragma once

#include "data/exam_scope_tree.h"
#include "services/question_bank.h"

#include <QList>
#include <QStringList>

namespace veyra::bench {

// A bank of 100,000 questions in 40 scopes, half of each scope professional and half legal, of
// every type; every scope selected, 10 subfields of four scopes each, and about 5,000 wrong ids
// (fresh strings, as read from the preferences). Built once, on first use.
struct SyntheticBank {
    static constexpr int scopeCount = 40;
    static constexpr int questionsPerScope = 2500;
    static constexpr int wrongCount = 5000;
    static constexpr int subfieldCount = 10;

    QuestionBank bank;
    QStringList selection;
    QStringList wrongIds;
    ExamScopeNode root{QStringLiteral("catalog_root"), QStringLiteral("考试范围")};
    QList<ExamScopeNode> subfields;

    SyntheticBank();
};

const SyntheticBank& syntheticBank();

} // namespace veyra::bench
