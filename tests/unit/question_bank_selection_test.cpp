/*
 * Checks the index of a question bank and the functions that select from it: sequential,
 * wrong-answer and id-order lists, scope statistics and mock exam papers. A small factory builds
 * each question's id from its scope and number, so an expected list can be written as pairs of id
 * and number. Lists have one right answer and are compared in full. Papers are drawn at random, so
 * they are checked by type counts, size, numbering and distinct ids, and the last test judges the
 * draw itself by frequencies over many papers. Where a count function stands beside a list or
 * paper function, the two are held to the same size.
 */
#include "services/question_bank_selection.h"
#include "support/question_ids.h"

#include <QSet>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <tuple>
#include <vector>

using namespace veyra;

namespace {

constexpr auto legal = TrainingSubject::legal;
constexpr auto professional = TrainingSubject::professional;
constexpr auto single = QuestionType::single;
constexpr auto multiple = QuestionType::multiple;
constexpr auto indefinite = QuestionType::indefinite;
constexpr auto judge = QuestionType::judge;

// The id is the scope, an underscore and the number, or rawId in place of the number when one is
// given. So ("16", 5, single) has id 16_5, while ("16", 9, single, professional, "x") has id 16_x
// and still number 9. That is how the tests below give several questions one id. The id is also
// part of the question text, so questions with different ids differ there too.
Question question(const QString& scope, int number, QuestionType type,
                  TrainingSubject subject = professional, const QString& rawId = {}) {
    const QString id = scope + u'_' + (rawId.isEmpty() ? QString::number(number) : rawId);
    return Question(id, subject, type, scope, number, QStringLiteral("题 ") + id,
                    {QStringLiteral("A. 是"), QStringLiteral("B. 否")}, {QStringLiteral("A. 是")},
                    QStringLiteral("暂无解析"), 1, 0, 0, 0, 0);
}

// Each count sits at the numeric value of its type. The expected arrays in this file list single,
// multiple, indefinite and judge in that order, so the four types must keep the values 0 to 3; a
// value of 4 or more would index past the array. The template accepts whatever container of
// Question a function returns.
template <typename Questions> std::array<int, 4> typeCounts(const Questions& questions) {
    std::array<int, 4> counts{};
    for (const Question& q : questions) {
        ++counts[static_cast<size_t>(q.type())];
    }
    return counts;
}

// Scope 16: professional and legal questions; scope 17: professional; scope 18: nothing.
QuestionBank sampleBank() {
    // The numbers run from 1 to 8 across both scopes, so bank order and number order are the same
    // here; tests that need them to differ build their own bank. Two questions are legal, 16_4 and
    // 17_8, and the only multiple-choice question is one of them.
    return QuestionBank({
        question("16", 1, single),
        question("16", 2, judge),
        question("16", 3, single),
        question("16", 4, multiple, legal),
        question("16", 5, indefinite),
        question("17", 6, judge),
        question("17", 7, single),
        question("17", 8, single, legal),
    });
}

} // namespace

// The positions holding `id`, in bank order, as the index chains them.
std::vector<int> positionsWithId(const QuestionBank& bank, const QString& id) {
    // The chain ends at -1, and firstWithId gives -1 at once for an id the bank lacks, so an
    // unknown id yields an empty vector.
    std::vector<int> positions;
    for (int at = bank.firstWithId(id); at != -1; at = bank.nextWithSameId(at)) {
        positions.push_back(at);
    }
    return positions;
}

TEST(QuestionBankIndex, ABankBuiltOneQuestionAtATimeIndexesLikeOneBuiltWhole) {
    // Ids repeat within and across subjects, and the id table has to grow many times.
    QList<Question> questions;
    const QuestionType types[] = {single, multiple, indefinite, judge};
    for (int k = 0; k < 700; ++k) {
        // The scope follows k % 3 and the raw id k % 90, and 3 divides 90, so the id depends on k
        // % 90 alone: 90 different ids, each used seven or eight times. For example k = 0, 90 and
        // 180 all give 16_0, the first as legal and the other two as professional. The numbers
        // fall from 700 to 1, the reverse of bank order.
        const QString scope = QString::number(16 + k % 3);
        const TrainingSubject subject = k % 7 == 0 ? legal : professional;
        questions.append(question(scope, 700 - k, types[k % 4], subject, QString::number(k % 90)));
    }
    QuestionBank::Builder builder;
    for (const Question& each : std::as_const(questions)) {
        builder.append(each);
    }
    // Building takes the builder as an rvalue, so it is given up here and not used again.
    const QuestionBank built = std::move(builder).build();
    const QuestionBank whole(questions);

    EXPECT_EQ(built.questions(), questions);
    EXPECT_EQ(built.scopeIds(), whole.scopeIds());
    // Fatal, because the loop indexes both row lists by the length of one of them.
    ASSERT_EQ(built.rows().size(), whole.rows().size());
    for (size_t k = 0; k < whole.rows().size(); ++k) {
        const QuestionBank::Row& a = built.rows()[k];
        const QuestionBank::Row& b = whole.rows()[k];
        // std::tie compares the four fields as one tuple of references, without copying them.
        EXPECT_EQ(std::tie(a.scope, a.number, a.subject, a.type),
                  std::tie(b.scope, b.number, b.subject, b.type));
    }
    for (int scope = 0; scope < whole.scopeIds().size(); ++scope) {
        for (const TrainingSubject subject : {legal, professional}) {
            for (const QuestionType type : types) {
                EXPECT_EQ(built.count(scope, subject, type), whole.count(scope, subject, type));
            }
        }
    }
    for (const TrainingSubject subject : {legal, professional}) {
        EXPECT_EQ(built.idsDistinct(subject), whole.idsDistinct(subject));
    }
    // Questions 90 and 180 share 16_0 and are both professional. Comparing the two banks alone
    // would not show that the repeat is noticed, since both could miss it.
    EXPECT_FALSE(built.idsDistinct(professional));
    EXPECT_EQ(built.idsCarryScope(), whole.idsCarryScope());
    EXPECT_FALSE(built.numbersAscending());
    for (const Question& each : std::as_const(questions)) {
        // Runs once per question and not once per id, so repeated ids are looked up several times.
        // The chain must hold at least the question itself and must climb in bank order, whichever
        // way the bank was built.
        const std::vector<int> positions = positionsWithId(built, each.id());
        EXPECT_EQ(positions, positionsWithId(whole, each.id()));
        ASSERT_FALSE(positions.empty());
        EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    }
    EXPECT_EQ(built.firstWithId(QStringLiteral("16_none")), -1);
}

TEST(QuestionBankSelection, SequentialListGroupsByTypeThenNumberAndRenumbers) {
    const QList<Question> loaded = {question("16", 5, single), question("16", 1, judge),
                                    question("16", 2, single)};
    // The judge question has the lowest number, 1, and still comes last, because type decides
    // first: singles 2 and 5, then the judge question. The new numbers 1, 2 and 3 are places in
    // the list, not the loaded numbers.
    const QList<Question> ordered = _sortSequential(loaded);
    EXPECT_EQ(idsAndNumbers(ordered), (IdNumbers{{"16_2", 1}, {"16_5", 2}, {"16_1", 3}}));
    // A renumbered copy is the same question in every other field.
    EXPECT_EQ(ordered[0], loaded[2].withNumber(1));

    // The bank keeps its load order; a bank out of number order is still sorted by number.
    const QuestionBank bank(loaded);
    EXPECT_FALSE(bank.numbersAscending());
    EXPECT_EQ(idsAndNumbers(sequentialQuestions(bank, professional, {"16"})),
              idsAndNumbers(ordered));
}

TEST(QuestionBankSelection, ListsCountOnlySelectedScopesAndTheSubject) {
    const QuestionBank bank = sampleBank();
    // Traced: the professional singles 1, 3 and 7, then indefinite 5, then judge 2 and 6. Type
    // groups span the scopes, so 17_7 stands before 16_5, and naming scope 17 first changes
    // nothing.
    EXPECT_EQ(
        idsAndNumbers(sequentialQuestions(bank, professional, {"17", "16"})),
        (IdNumbers{{"16_1", 1}, {"16_3", 2}, {"17_7", 3}, {"16_5", 4}, {"16_2", 5}, {"17_6", 6}}));
    // A selected scope that the bank does not know, 99, is passed over and does not empty the
    // list.
    EXPECT_EQ(idsAndNumbers(sequentialQuestions(bank, professional, {"17", "99"})),
              (IdNumbers{{"17_7", 1}, {"17_6", 2}}));
    // The single 17_8 precedes the multiple 16_4 although its number is higher.
    EXPECT_EQ(idsAndNumbers(sequentialQuestions(bank, legal, {"16", "17"})),
              (IdNumbers{{"17_8", 1}, {"16_4", 2}}));
    EXPECT_TRUE(sequentialQuestions(bank, professional, {}).isEmpty());
    EXPECT_TRUE(sequentialQuestions(bank, professional, {"18"}).isEmpty());
    EXPECT_TRUE(sequentialQuestions(QuestionBank(), professional, {"16"}).isEmpty());

    for (const QStringList& allowed :
         {QStringList{"16"}, QStringList{"16", "17"}, QStringList{"18"}, QStringList{}}) {
        for (const TrainingSubject subject : {legal, professional}) {
            // The count must match the list for both subjects, also for a scope without questions
            // and for no scope at all.
            EXPECT_EQ(sequentialCount(bank, subject, allowed),
                      sequentialQuestions(bank, subject, allowed).size());
        }
    }
}

TEST(QuestionBankSelection, WrongListsKeepLoadNumbersInNumberOrder) {
    const QuestionBank bank = sampleBank();
    // The ids are out of number order, with 16_3 twice, 16_4 from the other subject and 99_1 not
    // in the bank. The lists must drop the repeat and the strangers and sort the rest by number.
    const QStringList wrongIds = {"17_7", "16_3", "16_4", "16_3", "99_1", "16_1"};
    EXPECT_EQ(idsAndNumbers(wrongQuestionList(bank, wrongIds, professional, {"16", "17"})),
              (IdNumbers{{"16_1", 1}, {"16_3", 3}, {"17_7", 7}}));
    EXPECT_EQ(idsAndNumbers(wrongQuestionList(bank, wrongIds, professional, {"17"})),
              (IdNumbers{{"17_7", 7}}));
    EXPECT_EQ(idsAndNumbers(wrongQuestionList(bank, wrongIds, legal, {"16", "17"})),
              (IdNumbers{{"16_4", 4}}));
    // Six ids go in and 3 come out: the repeat, the legal one and the unknown one do not count.
    EXPECT_EQ(wrongQuestionCount(bank, wrongIds, professional, {"16", "17"}), 3);
    EXPECT_EQ(wrongQuestionCount(bank, wrongIds, professional, {}), 0);

    // Numbers 7 and 3 come as 3, 7 also when the bank is not in number order.
    const QuestionBank unordered(
        {question("16", 7, single), question("16", 3, judge), question("16", 5, single)});
    EXPECT_EQ(idsAndNumbers(wrongQuestionList(unordered, {"16_7", "16_3"}, professional, {"16"})),
              (IdNumbers{{"16_3", 3}, {"16_7", 7}}));
}

TEST(QuestionBankSelection, IdOrderListsFollowTheIdsAndKeepLoadNumbers) {
    const QuestionBank bank = sampleBank();
    // Flagging order, with an id flagged twice by an outside edit, one the bank does not hold and
    // one of the other subject.
    const QStringList ids = {"17_7", "16_3", "99_1", "16_4", "16_3", "16_1", "17_6"};
    // The first two cases differ only in the order of the scopes and expect the same list: scopes
    // filter, and the ids alone set the order. Each expected number is the one the bank was loaded
    // with, not a place in the list.
    const struct {
        TrainingSubject subject;
        QStringList scopes;
        IdNumbers expected;
    } cases[] = {
        {professional, {"16", "17"}, {{"17_7", 7}, {"16_3", 3}, {"16_1", 1}, {"17_6", 6}}},
        {professional, {"17", "16"}, {{"17_7", 7}, {"16_3", 3}, {"16_1", 1}, {"17_6", 6}}},
        {professional, {"16"}, {{"16_3", 3}, {"16_1", 1}}},
        {professional, {"17", "99"}, {{"17_7", 7}, {"17_6", 6}}},
        {legal, {"16", "17"}, {{"16_4", 4}}},
        {legal, {"17"}, {}},
        {professional, {}, {}},
        {professional, {"18"}, {}},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(idsAndNumbers(questionsInIdOrder(bank, ids, each.subject, each.scopes)),
                  each.expected)
            << each.scopes.join(u',').toStdString();
    }
    EXPECT_TRUE(questionsInIdOrder(bank, {}, professional, {"16", "17"}).isEmpty());

    // An id the bank holds twice in the subject brings both, in bank order; the same id in the
    // other subject stays out.
    const QuestionBank repeated({question("16", 9, single, professional, "x"),
                                 question("16", 2, judge, legal, "x"),
                                 question("16", 4, multiple, professional, "x"),
                                 question("16", 5, single, professional, "y")});
    // For 16_x the list has number 9 before number 4, which is bank order and not number order.
    // Question 2 has the same id but is legal, and the second 16_x in the request adds nothing.
    EXPECT_EQ(
        idsAndNumbers(questionsInIdOrder(repeated, {"16_y", "16_x", "16_x"}, professional, {"16"})),
        (IdNumbers{{"16_y", 5}, {"16_x", 9}, {"16_x", 4}}));
}

TEST(QuestionBankSelection, StatisticsCoverEverySelectedScopeInSelectionOrder) {
    const QuestionBank bank = sampleBank();
    // Knows a title for scope 16 only, so scope 18 shows what happens without one: its id stands
    // in as the title.
    const auto findTitle = [](const QString& id) -> std::optional<QString> {
        if (id == QStringLiteral("16")) {
            return QStringLiteral("人体损伤程度鉴定");
        }
        return std::nullopt;
    };
    const QuestionBankStats stats = selectedScopeStats(bank, {"18", "16"}, findTitle);
    // Fatal, because the lines below index both entries. Scope 18 has no questions and still gets
    // an entry, in the first place, where the selection puts it.
    ASSERT_EQ(stats.scopes.size(), 2);
    EXPECT_EQ(stats.scopes[0].title, QStringLiteral("18"));
    EXPECT_EQ(stats.scopes[0].singleCount + stats.scopes[0].multipleCount +
                  stats.scopes[0].indefiniteCount + stats.scopes[0].judgeCount,
              0);
    EXPECT_EQ(stats.scopes[1].title, QStringLiteral("人体损伤程度鉴定"));
    EXPECT_EQ(stats.scopes[1].singleCount, 2);
    EXPECT_EQ(stats.scopes[1].multipleCount, 1);
    EXPECT_EQ(stats.scopes[1].indefiniteCount, 1);
    EXPECT_EQ(stats.scopes[1].judgeCount, 1);
    // Scope 17 is deselected: its questions count nowhere.
    EXPECT_EQ(stats.totalCount, 5);
    EXPECT_EQ(stats.legalCount, 1);
    EXPECT_EQ(stats.professionalCount, 4);

    const QuestionBankStats none = selectedScopeStats(bank, {}, findTitle);
    EXPECT_TRUE(none.scopes.isEmpty());
    EXPECT_EQ(none.totalCount, 0);
}

TEST(QuestionBankMockPaper, SizeAndTypesFollowTheQuotaForAGridOfPools) {
    // Enough questions of every type for the largest pool of the grid.
    std::array<QList<Question>, 4> byType;
    int number = 0;
    for (const QuestionType type : {single, multiple, indefinite, judge}) {
        for (int k = 0; k < 150; ++k) {
            // The number runs on from type to type, so no id occurs twice: singles have 1 to 150,
            // multiple-choice questions 151 to 300, and so on. Repeated ids would make papers
            // smaller than the quota says.
            byType[static_cast<size_t>(type)].append(question("16", ++number, type));
        }
    }
    // The sizes lie at and around the points where the result changes: 20 for the other three
    // types, 40 for the singles' own places, and 100 for the singles needed when the other types
    // are empty (40 + 3 * 20).
    const std::vector<int> singleSizes = {0, 1, 20, 40, 41, 60, 99, 100, 150};
    const std::vector<int> otherSizes = {0, 1, 19, 20, 30};
    for (const int s : singleSizes) {
        for (const int m : otherSizes) {
            for (const int i : otherSizes) {
                for (const int j : otherSizes) {
                    // Names the four pool sizes in a failure message, since the fatal checks below
                    // end the test at the first combination that fails.
                    SCOPED_TRACE(testing::Message() << s << " " << m << " " << i << " " << j);
                    QList<Question> pool = byType[0].first(s);
                    pool += byType[1].first(m);
                    pool += byType[2].first(i);
                    pool += byType[3].first(j);
                    const QList<Question> paper = _buildMockExamPaper(pool);
                    // Singles fill the places that other types leave empty, but no type fills in
                    // for missing singles. With 60, 19, 30 and 0 questions there are 40 + 1 + 0 +
                    // 20 = 61 single places and 60 singles to take, so the paper has 60 + 19 + 20
                    // + 0 = 99 questions. With 20 singles and 30 of each other type it has 80.
                    const int expectedSingles =
                        std::min(s, 40 + (20 - std::min(m, 20)) + (20 - std::min(i, 20)) +
                                        (20 - std::min(j, 20)));
                    const std::array<int, 4> expected = {expectedSingles, std::min(m, 20),
                                                         std::min(i, 20), std::min(j, 20)};
                    ASSERT_EQ(typeCounts(paper), expected);
                    ASSERT_EQ(paper.size(), mockExamPaperSize(s, m, i, j));
                    const QuestionBank bank(pool);
                    // The count, the paper drawn from a bank and the size worked out from four
                    // numbers must agree for each pool.
                    ASSERT_EQ(mockExamCount(bank, professional, {"16"}), paper.size());
                    ASSERT_EQ(mockExamPaper(bank, professional, {"16"}).size(), paper.size());
                    QSet<QString> ids;
                    for (int k = 0; k < paper.size(); ++k) {
                        // Questions are renumbered from 1 in paper order, and the set of ids has
                        // to grow with each one, so no question is drawn twice.
                        ASSERT_EQ(paper[k].number(), k + 1);
                        ids.insert(paper[k].id());
                    }
                    ASSERT_EQ(ids.size(), paper.size());
                }
            }
        }
    }
}

TEST(QuestionBankMockPaper, QuotaExamplesAndFreshDraws) {
    QList<Question> pool;
    for (int k = 1; k <= 50; ++k) {
        pool.append(question("16", k, single));
    }
    for (int k = 51; k <= 55; ++k) {
        pool.append(question("16", k, judge));
    }
    const QList<Question> paper = _buildMockExamPaper(pool);
    // The singles may take 40 + 20 + 20 + 15 = 95 places, but only 50 exist. All 50 and the 5
    // judge questions are used, a paper of 55.
    EXPECT_EQ(typeCounts(paper), (std::array<int, 4>{50, 0, 0, 5}));
    EXPECT_TRUE(_buildMockExamPaper({}).isEmpty());

    // Twice as many singles as the 100 places of a paper, so that each draw has a real choice.
    QList<Question> singles;
    for (int k = 1; k <= 200; ++k) {
        singles.append(question("16", k, single));
    }
    const QuestionBank bank(singles);
    const QuestionList first = mockExamPaper(bank, professional, {"16"});
    const QuestionList second = mockExamPaper(bank, professional, {"16"});
    EXPECT_EQ(first.size(), 100);
    EXPECT_EQ(second.size(), 100);
    // Two independent draws of 100 out of 200 agree in order with probability 200!/100! ^ -1.
    EXPECT_NE(idsAndNumbers(first), idsAndNumbers(second));
    EXPECT_TRUE(mockExamPaper(bank, professional, {"17"}).isEmpty());
    EXPECT_EQ(mockExamCount(bank, professional, {"17"}), 0);
}

TEST(QuestionBankMockPaper, RepeatedIdsAreUsedOnceAndCountedByDrawing) {
    // A single and a multiple-choice question share their id: the multiple one is discarded
    // when its turn comes, and no single-choice question is left to stand in for it.
    const QuestionBank bank({question("16", 1, single, professional, "a"),
                             question("16", 2, single, professional, "b"),
                             question("16", 3, multiple, professional, "a")});
    EXPECT_FALSE(bank.idsDistinct(professional));
    EXPECT_TRUE(bank.idsDistinct(legal));
    const QuestionList paper = mockExamPaper(bank, professional, {"16"});
    EXPECT_EQ(typeCounts(paper), (std::array<int, 4>{2, 0, 0, 0}));
    EXPECT_EQ(mockExamCount(bank, professional, {"16"}), 2);
    // The size function sees only how many questions there are of each type, not their ids, so it
    // gives 3 where the paper has 2. It fits only pools whose ids are distinct.
    EXPECT_EQ(mockExamPaperSize(2, 1, 0, 0), 3);
}

TEST(QuestionBankMockPaper, DrawsAreUniform) {
    // 100 single and 30 multiple-choice questions: 80 single places (40 own, 40 left by the
    // missing indefinite and judge questions) and 20 multiple places per paper.
    QList<Question> pool;
    for (int k = 1; k <= 100; ++k) {
        pool.append(question("16", k, single));
    }
    for (int k = 101; k <= 130; ++k) {
        pool.append(question("16", k, multiple));
    }
    const QuestionBank bank(pool);
    constexpr int draws = 4000;
    std::map<QString, int> appearances;
    int multipleFirst = 0;
    for (int draw = 0; draw < draws; ++draw) {
        const QuestionList paper = mockExamPaper(bank, professional, {"16"});
        // Fatal, because the frequencies below assume full papers and at(0) needs one that is not
        // empty.
        ASSERT_EQ(paper.size(), 100);
        for (const Question& q : paper) {
            ++appearances[q.id()];
        }
        multipleFirst += paper.at(0).type() == multiple ? 1 : 0;
    }
    // Each count is binomial; seven standard deviations make a false failure less likely than
    // 1e-10 over all 131 checks.
    const auto withinTolerance = [](int count, double p) {
        const double mean = draws * p;
        const double deviation = std::sqrt(draws * p * (1 - p));
        return std::abs(count - mean) <= 7 * deviation;
    };
    for (const Question& q : pool) {
        // 80 places for 100 singles, and 20 places for 30 multiple-choice questions. A question
        // that was never drawn reads as 0 from the map and fails here.
        const double p = q.type() == single ? 0.8 : 20.0 / 30.0;
        EXPECT_TRUE(withinTolerance(appearances[q.id()], p))
            << q.id().toStdString() << " appeared " << appearances[q.id()] << " times";
    }
    // The paper itself is shuffled: a multiple-choice question opens it in a fifth of draws.
    EXPECT_TRUE(withinTolerance(multipleFirst, 0.2)) << multipleFirst;
}
