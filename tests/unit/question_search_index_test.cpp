#include "services/question_search_index.h"
#include "utils/search_text_folding.h"

#include <gtest/gtest.h>
#include <random>

using namespace veyra;

namespace {

Question question(const QString& id, const QString& scope, TrainingSubject subject,
                  const QString& stem, const QStringList& options, const QString& explanation) {
    return Question(id, subject, QuestionType::single, scope, 1, stem, options,
                    options.isEmpty() ? QStringList() : QStringList{options.first()}, explanation,
                    0, 0, 0, 0, 0);
}

// Six questions over two scopes and both subjects; the comments give what each holds where.
QuestionBank sampleBank() {
    const auto legal = TrainingSubject::legal;
    const auto professional = TrainingSubject::professional;
    return QuestionBank(QList<Question>{
        // 0: the words in the stem, full-width Latin and brackets.
        question(QStringLiteral("16_1"), QStringLiteral("16"), legal,
                 QStringLiteral("根据《司法鉴定程序通则》，ＤＮＡ鉴定意见（　）。"),
                 {QStringLiteral("A. 有效"), QStringLiteral("B. 无效")},
                 QStringLiteral("暂无解析")),
        // 1: "Y-STR" only in an option, the stem ends in 鉴 and the first option starts with 定.
        question(QStringLiteral("16_2"), QStringLiteral("16"), professional,
                 QStringLiteral("下列检验方法中适用于父系鉴"),
                 {QStringLiteral("定A. Y-STR 分型"), QStringLiteral("B. 线粒体测序")},
                 QStringLiteral("父系遗传")),
        // 2: "回避" only in the explanation.
        question(QStringLiteral("16_3"), QStringLiteral("16"), legal,
                 QStringLiteral("鉴定人应当在何种情形下退出鉴定？"),
                 {QStringLiteral("A. 利害关系"), QStringLiteral("B. 其他")},
                 QStringLiteral("鉴定人应当回避的情形包括利害关系")),
        // 3: another scope; dna in lower case.
        question(QStringLiteral("17_1"), QStringLiteral("17"), professional,
                 QStringLiteral("dna 鉴定的样本保存期限"),
                 {QStringLiteral("A. 一年"), QStringLiteral("B. 五年")}, QStringLiteral("见规定")),
        // 4: no options (a judge question read without them), "程序" in the explanation.
        question(QStringLiteral("17_2"), QStringLiteral("17"), legal,
                 QStringLiteral("鉴定机构可以拒绝委托。"), {}, QStringLiteral("依照程序办理")),
        // 5: nothing of the other words; its note will hold some.
        question(QStringLiteral("17_3"), QStringLiteral("17"), legal,
                 QStringLiteral("执业登记的有效期为五年。"), {}, QStringLiteral("暂无解析")),
    });
}

const QStringList bothScopes = {QStringLiteral("16"), QStringLiteral("17")};
const QHash<QString, QString> noNotes;

QList<int> find(const QuestionSearchIndex& index, const QString& query,
                const QStringList& scopes = bothScopes,
                const QHash<QString, QString>& notes = noNotes) {
    return index.search(searchQueryWords(query), scopes, notes);
}

} // namespace

TEST(QuestionSearchIndex, FindsWordsInEveryTextIgnoringCaseAndWidth) {
    const QuestionSearchIndex index(sampleBank());
    const std::pair<const char*, QList<int>> cases[] = {
        {"鉴定", {0, 2, 3, 4}},
        {"dna", {0, 3}},
        {"ＤＮＡ", {0, 3}},
        {"DnA", {0, 3}},
        {"(", {0}},
        // Two words, "(" and ")": the stem's "（　）" holds both.
        {"（　）", {0}},
        {"y-str", {1}},
        {"Ｙ－ＳＴＲ", {1}},
        {"线粒体", {1}},
        {"回避", {2}},
        {"利害关系", {2}},
        {"程序", {0, 4}},
        {"五年", {3, 5}},
        {"鉴别", {}},
        {"有效", {0, 5}},
    };
    for (const auto& [query, hits] : cases) {
        EXPECT_EQ(find(index, QString::fromUtf8(query)), hits) << query;
    }
}

TEST(QuestionSearchIndex, EveryWordMustOccurSomewhereInTheQuestion) {
    const QuestionSearchIndex index(sampleBank());
    EXPECT_EQ(find(index, QStringLiteral("鉴定 dna")), (QList<int>{0, 3}));
    // Each word may sit in another text of the question: stem and explanation.
    EXPECT_EQ(find(index, QStringLiteral("退出 回避")), QList<int>{2});
    EXPECT_EQ(find(index, QStringLiteral("鉴定 程序")), (QList<int>{0, 4}));
    EXPECT_EQ(find(index, QStringLiteral("鉴定 线粒体")), QList<int>{});
    EXPECT_EQ(find(index, QStringLiteral("  dna\u3000 ＤＮＡ 鉴定意见 ")), QList<int>{0});
    // No words, no hits.
    EXPECT_EQ(find(index, QStringLiteral("")), QList<int>{});
    EXPECT_EQ(find(index, QStringLiteral(" \u3000 ")), QList<int>{});
}

TEST(QuestionSearchIndex, NoHitRunsFromOneTextIntoTheNext) {
    const QuestionSearchIndex index(sampleBank());
    // Question 1's stem ends in 鉴 and its first option starts with 定; question 0's last text
    // ends in 析 and question 1's stem starts with 下.
    EXPECT_EQ(find(index, QStringLiteral("父系鉴定")), QList<int>{});
    EXPECT_EQ(find(index, QStringLiteral("析下")), QList<int>{});
    EXPECT_EQ(find(index, QStringLiteral("鉴定a.")), QList<int>{});
    // The same texts found one by one.
    EXPECT_EQ(find(index, QStringLiteral("父系鉴 定a.")), QList<int>{1});
}

TEST(QuestionSearchIndex, OnlyTheAllowedScopesAreSearched) {
    const QuestionSearchIndex index(sampleBank());
    EXPECT_EQ(find(index, QStringLiteral("鉴定"), {QStringLiteral("16")}), (QList<int>{0, 2}));
    EXPECT_EQ(find(index, QStringLiteral("鉴定"), {QStringLiteral("17")}), (QList<int>{3, 4}));
    EXPECT_EQ(find(index, QStringLiteral("鉴定"), {QStringLiteral("17"), QStringLiteral("99")}),
              (QList<int>{3, 4}));
    EXPECT_EQ(find(index, QStringLiteral("鉴定"), {QStringLiteral("99")}), QList<int>{});
    EXPECT_EQ(find(index, QStringLiteral("鉴定"), {}), QList<int>{});
}

TEST(QuestionSearchIndex, NotesAreSearchedAsOneMoreTextOfTheirQuestion) {
    const QuestionSearchIndex index(sampleBank());
    const QHash<QString, QString> notes = {
        {QStringLiteral("17_3"), QStringLiteral("考前复习：ＤＮＡ与登记制度")},
        {QStringLiteral("16_2"), QStringLiteral("父系看Y染色体")},
        {QStringLiteral("99_9"), QStringLiteral("dna 不在题库的题")},
    };
    const std::pair<const char*, QList<int>> cases[] = {
        {"dna", {0, 3, 5}},
        {"复习", {5}},
        // One word in the note, the other in the stem.
        {"dna 执业", {5}},
        {"染色体 检验", {1}},
        {"染色体 鉴定", {}},
        {"不在题库", {}},
    };
    for (const auto& [query, hits] : cases) {
        EXPECT_EQ(find(index, QString::fromUtf8(query), bothScopes, notes), hits) << query;
        // The note counts in a scope filter, and the filter in a note search, too.
        QList<int> inScope17;
        std::copy_if(hits.begin(), hits.end(), std::back_inserter(inScope17),
                     [](int position) { return position >= 3; });
        EXPECT_EQ(find(index, QString::fromUtf8(query), {QStringLiteral("17")}, notes), inScope17)
            << query;
    }
    // Without the notes the note words find nothing.
    EXPECT_EQ(find(index, QStringLiteral("复习")), QList<int>{});
}

TEST(QuestionSearchIndex, AQuestionWhoseIdRepeatsCarriesItsNoteInEachPlace) {
    const QuestionSearchIndex index(QuestionBank(QList<Question>{
        question(QStringLiteral("16_1"), QStringLiteral("16"), TrainingSubject::legal,
                 QStringLiteral("甲"), {}, QString()),
        question(QStringLiteral("16_1"), QStringLiteral("16"), TrainingSubject::professional,
                 QStringLiteral("乙"), {}, QString()),
    }));
    EXPECT_EQ(find(index, QStringLiteral("笔记"), {QStringLiteral("16")},
                   {{QStringLiteral("16_1"), QStringLiteral("笔记")}}),
              (QList<int>{0, 1}));
}

TEST(QuestionSearchIndex, AnEmptyBankFindsNothing) {
    const QuestionSearchIndex empty;
    EXPECT_EQ(empty.textSize(), 0);
    EXPECT_EQ(empty.search({QStringLiteral("a")}, bothScopes, noNotes), QList<int>{});
    const QuestionSearchIndex built{QuestionBank()};
    EXPECT_EQ(built.search({QStringLiteral("a")}, bothScopes, noNotes), QList<int>{});
}

TEST(QuestionSearchIndex, NarrowingIsRecognisedWhenEveryEarlierWordLiesInANewOne) {
    const auto words = [](const char* query) { return searchQueryWords(QString::fromUtf8(query)); };
    EXPECT_TRUE(QuestionSearchIndex::narrows(words("鉴"), words("鉴定")));
    EXPECT_TRUE(QuestionSearchIndex::narrows(words("定"), words("鉴定")));
    EXPECT_TRUE(QuestionSearchIndex::narrows(words("鉴定"), words("鉴定 意见")));
    EXPECT_TRUE(QuestionSearchIndex::narrows(words("鉴定 意"), words("鉴定 意见")));
    EXPECT_TRUE(QuestionSearchIndex::narrows(words("鉴定 意见"), words("意见 鉴定")));
    EXPECT_TRUE(QuestionSearchIndex::narrows(words("dna"), words("ＤＮＡ鉴定")));
    EXPECT_FALSE(QuestionSearchIndex::narrows(words("鉴定"), words("鉴")));
    EXPECT_FALSE(QuestionSearchIndex::narrows(words("鉴定 意见"), words("鉴定")));
    EXPECT_FALSE(QuestionSearchIndex::narrows(words("鉴定"), words("意见")));
    EXPECT_FALSE(QuestionSearchIndex::narrows(words(""), words("鉴定")));
}

TEST(QuestionSearchIndex, EarlierHitsAreLookedAtOnlyWhenTheNewWordsNarrowTheirs) {
    const QuestionSearchIndex index(sampleBank());
    const auto search = [&index](const char* query, const char* earlierQuery,
                                 const QList<int>& earlierPositions) {
        const QuestionSearchIndex::EarlierHits earlier{
            searchQueryWords(QString::fromUtf8(earlierQuery)), earlierPositions};
        return index.search(searchQueryWords(QString::fromUtf8(query)), bothScopes, noNotes,
                            &earlier);
    };
    // Narrowing: only the earlier positions are looked at (here fewer than the earlier words
    // find, to show it), and for the new words only.
    EXPECT_EQ(search("鉴定", "鉴", {3, 4}), (QList<int>{3, 4}));
    EXPECT_EQ(search("鉴定 五年", "鉴定", {0, 2, 3, 4}), QList<int>{3});
    // Not narrowing: the earlier hits are ignored.
    EXPECT_EQ(search("鉴定", "回避", {2}), (QList<int>{0, 2, 3, 4}));
    EXPECT_EQ(search("鉴", "鉴定", {2}), (QList<int>{0, 1, 2, 3, 4}));
    // The earlier word in two halves is no narrowing: question 1 holds both, apart.
    EXPECT_EQ(search("定 鉴", "鉴定", {2}), (QList<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(search("鉴定", "", {}), (QList<int>{0, 2, 3, 4}));
    // The scopes still apply to the earlier hits.
    const QuestionSearchIndex::EarlierHits earlier{{QStringLiteral("鉴")}, {0, 1, 2, 3, 4}};
    EXPECT_EQ(index.search({QStringLiteral("鉴定")}, {QStringLiteral("17")}, noNotes, &earlier),
              (QList<int>{3, 4}));
}

// A larger bank of random texts from a small alphabet, so that words occur often, overlap and
// sit at the ends of texts: typing a query one unit at a time and narrowing the last hits finds
// what a fresh search finds, and both find what a plain scan of each question finds.
TEST(QuestionSearchIndex, NarrowingTheLastHitsFindsWhatAFreshSearchFinds) {
    std::mt19937 random(11);
    const QString alphabet = QStringLiteral("鉴定意见aAＡbB（(　 ");
    std::uniform_int_distribution<int> pickUnit(0, static_cast<int>(alphabet.size()) - 1);
    std::uniform_int_distribution<int> pickLength(0, 12);
    const auto randomText = [&] {
        QString text;
        for (int length = pickLength(random); length > 0; --length) {
            text.append(alphabet.at(pickUnit(random)));
        }
        return text;
    };
    QList<Question> questions;
    QHash<QString, QString> notes;
    for (int n = 0; n < 400; ++n) {
        const QString id = QStringLiteral("%1_%2").arg(n % 3 == 0 ? 16 : 17).arg(n);
        questions.append(question(id, id.left(2),
                                  n % 2 ? TrainingSubject::legal : TrainingSubject::professional,
                                  randomText(), {randomText(), randomText()}, randomText()));
        if (n % 7 == 0) {
            notes.insert(id, randomText());
        }
    }
    const QuestionSearchIndex index{QuestionBank(questions)};
    const auto holds = [&](int position, const QStringList& words, const QStringList& scopes) {
        const Question& each = questions.at(position);
        if (!scopes.contains(each.scopeId())) {
            return false;
        }
        const QStringList texts =
            QStringList{each.stem(), each.explanation(), notes.value(each.id())} + each.options();
        return std::all_of(words.begin(), words.end(), [&](const QString& word) {
            return std::any_of(texts.begin(), texts.end(), [&](const QString& text) {
                return foldSearchText(text).contains(word);
            });
        });
    };
    const QStringList queries = {QStringLiteral("鉴定意"), QStringLiteral("ａ（ 意见"),
                                 QStringLiteral("Ａb 定 (a"), QStringLiteral("见见"),
                                 QStringLiteral("ab　ba")};
    for (const QStringList& scopes : {bothScopes, QStringList{QStringLiteral("16")}}) {
        for (const QString& query : queries) {
            QuestionSearchIndex::EarlierHits last;
            for (qsizetype typed = 1; typed <= query.size(); ++typed) {
                const QStringList words = searchQueryWords(query.left(typed));
                const QList<int> fresh = index.search(words, scopes, notes);
                QList<int> scanned;
                for (int position = 0; position < questions.size(); ++position) {
                    if (!words.isEmpty() && holds(position, words, scopes)) {
                        scanned.append(position);
                    }
                }
                ASSERT_EQ(fresh, scanned) << query.left(typed).toStdString();
                EXPECT_EQ(index.search(words, scopes, notes, &last), fresh)
                    << query.left(typed).toStdString();
                last = {words, fresh};
            }
        }
    }
}
