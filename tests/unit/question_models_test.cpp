/*
 * Checks the Question value type and the names and labels of its two enums. Questions are built
 * through one long constructor and read back field by field, with unusual texts, option lists and
 * attempt figures among the inputs. Copies made by withNumber share their data with the original,
 * while equality must also hold between questions built separately from equal fields.
 */
#include "models/question_models.h"

#include <cmath>
#include <gtest/gtest.h>

using veyra::Question;
using veyra::QuestionType;
using veyra::TrainingSubject;

namespace {

// Each numeric field gets a different value, so a getter that returned its neighbour's field would
// fail. Only the number can be varied by the caller.
Question sampleQuestion(int number = 4) {
    return Question(QStringLiteral("16_77"), TrainingSubject::legal, QuestionType::multiple,
                    QStringLiteral("16"), number, QStringLiteral("题干"),
                    {QStringLiteral("A. 甲"), QStringLiteral("B. 乙")}, {QStringLiteral("B. 乙")},
                    QStringLiteral("暂无解析"), 3, 5, 0.4, 100, 0.75);
}

} // namespace

TEST(QuestionModels, TypeNamesAndLabelsInDeclarationOrder) {
    const struct {
        QuestionType type;
        const char* name;
        const char* label;
    } cases[] = {
        {QuestionType::single, "single", "单选"},
        {QuestionType::multiple, "multiple", "多选"},
        {QuestionType::indefinite, "indefinite", "不定项"},
        {QuestionType::judge, "judge", "判断"},
    };
    int order = 0;
    for (const auto& c : cases) {
        // The numeric values must stay 0 to 3 in this order. Inserting or moving an enumerator
        // breaks this check even if its name and label are right.
        EXPECT_EQ(static_cast<int>(c.type), order++);
        EXPECT_EQ(veyra::questionTypeName(c.type), QString::fromUtf8(c.name));
        EXPECT_EQ(veyra::questionTypeLabel(c.type), QString::fromUtf8(c.label));
    }
}

TEST(QuestionModels, SubjectNamesAreTheKeyWordsAndLabelsAreForDisplay) {
    // The names are the same words that start the dedupe keys, as in "legal|id|77", so changing
    // one changes those keys too. The labels can be reworded without that effect.
    EXPECT_EQ(veyra::trainingSubjectName(TrainingSubject::legal), QStringLiteral("legal"));
    EXPECT_EQ(veyra::trainingSubjectName(TrainingSubject::professional),
              QStringLiteral("professional"));
    EXPECT_EQ(veyra::trainingSubjectLabel(TrainingSubject::legal), QStringLiteral("法律法规"));
    EXPECT_EQ(veyra::trainingSubjectLabel(TrainingSubject::professional),
              QStringLiteral("专业能力"));
    EXPECT_EQ(veyra::trainingSubjectFromName(QStringLiteral("legal")), TrainingSubject::legal);
    EXPECT_EQ(veyra::trainingSubjectFromName(QStringLiteral("professional")),
              TrainingSubject::professional);
    // Reading a name back is exact: a capital letter or the display label gives nullopt and not a
    // guess.
    EXPECT_EQ(veyra::trainingSubjectFromName(QStringLiteral("Legal")), std::nullopt);
    EXPECT_EQ(veyra::trainingSubjectFromName(QStringLiteral("法律法规")), std::nullopt);
}

TEST(QuestionModels, HoldsEveryField) {
    const Question q = sampleQuestion();
    EXPECT_EQ(q.id(), QStringLiteral("16_77"));
    EXPECT_EQ(q.subject(), TrainingSubject::legal);
    EXPECT_EQ(q.type(), QuestionType::multiple);
    EXPECT_EQ(q.scopeId(), QStringLiteral("16"));
    EXPECT_EQ(q.number(), 4);
    EXPECT_EQ(q.stem(), QStringLiteral("题干"));
    EXPECT_EQ(q.options(), QStringList({QStringLiteral("A. 甲"), QStringLiteral("B. 乙")}));
    EXPECT_EQ(q.correctOptions(), QStringList({QStringLiteral("B. 乙")}));
    EXPECT_EQ(q.explanation(), QStringLiteral("暂无解析"));
    EXPECT_EQ(q.difficulty(), 3);
    EXPECT_EQ(q.personalAttempts(), 5);
    EXPECT_DOUBLE_EQ(q.personalCorrectRate(), 0.4);
    EXPECT_EQ(q.globalAttempts(), 100);
    EXPECT_DOUBLE_EQ(q.globalCorrectRate(), 0.75);
}

TEST(QuestionModels, RenumberedCopySharesEverythingButTheNumber) {
    const Question original = sampleQuestion(4);
    const Question copy = original.withNumber(1);
    EXPECT_EQ(copy.number(), 1);
    EXPECT_EQ(original.number(), 4);
    EXPECT_EQ(copy.id(), original.id());
    // Comparing addresses works because id() returns a reference. Equal addresses mean that the
    // copy refers to the same stored string, which comparing the texts alone couldn't show.
    EXPECT_EQ(&copy.id(), &original.id()) << "fields are shared";
    EXPECT_EQ(copy.stem(), original.stem());
    EXPECT_FALSE(copy == original);
    // The number takes part in equality, so setting it back to 4 makes the two equal again.
    EXPECT_TRUE(copy.withNumber(4) == original);
    // These two share no data, so equality can't rest on comparing addresses alone.
    EXPECT_TRUE(sampleQuestion() == sampleQuestion()) << "equal fields, separate data";
}

TEST(QuestionModels, EqualityComparesEveryField) {
    const Question base = sampleQuestion();
    // Each entry departs from the base in a single respect: first the id, then the subject, the
    // correct option and the global rate. The last two move text across a field boundary, which a
    // comparison of the joined characters would miss.
    const Question differing[] = {
        Question(QStringLiteral("16_78"), TrainingSubject::legal, QuestionType::multiple,
                 QStringLiteral("16"), 4, QStringLiteral("题干"),
                 {QStringLiteral("A. 甲"), QStringLiteral("B. 乙")}, {QStringLiteral("B. 乙")},
                 QStringLiteral("暂无解析"), 3, 5, 0.4, 100, 0.75),
        Question(QStringLiteral("16_77"), TrainingSubject::professional, QuestionType::multiple,
                 QStringLiteral("16"), 4, QStringLiteral("题干"),
                 {QStringLiteral("A. 甲"), QStringLiteral("B. 乙")}, {QStringLiteral("B. 乙")},
                 QStringLiteral("暂无解析"), 3, 5, 0.4, 100, 0.75),
        Question(QStringLiteral("16_77"), TrainingSubject::legal, QuestionType::multiple,
                 QStringLiteral("16"), 4, QStringLiteral("题干"),
                 {QStringLiteral("A. 甲"), QStringLiteral("B. 乙")}, {QStringLiteral("A. 甲")},
                 QStringLiteral("暂无解析"), 3, 5, 0.4, 100, 0.75),
        Question(QStringLiteral("16_77"), TrainingSubject::legal, QuestionType::multiple,
                 QStringLiteral("16"), 4, QStringLiteral("题干"),
                 {QStringLiteral("A. 甲"), QStringLiteral("B. 乙")}, {QStringLiteral("B. 乙")},
                 QStringLiteral("暂无解析"), 3, 5, 0.4, 100, 0.5),
        // The same characters split differently between the texts.
        Question(QStringLiteral("16_77"), TrainingSubject::legal, QuestionType::multiple,
                 QStringLiteral("16"), 4, QStringLiteral("题干"), {QStringLiteral("A. 甲B. 乙")},
                 {QStringLiteral("B. 乙")}, QStringLiteral("暂无解析"), 3, 5, 0.4, 100, 0.75),
        Question(QStringLiteral("16_77"), TrainingSubject::legal, QuestionType::multiple,
                 QStringLiteral("16"), 4, QStringLiteral("题干A. 甲"), {QStringLiteral("B. 乙")},
                 {QStringLiteral("B. 乙")}, QStringLiteral("暂无解析"), 3, 5, 0.4, 100, 0.75),
    };
    for (const Question& other : differing) {
        // Only the first entry has an id of its own, so for the others the printed id doesn't tell
        // which one failed.
        EXPECT_FALSE(base == other) << other.id().toStdString();
    }
}

TEST(QuestionModels, KeepsEveryTextWhateverItsLengthOrCount) {
    QStringList many;
    // Every third text, starting with the first, is empty, so empty entries are mixed with filled
    // ones. A list that dropped them would come back shorter and shifted.
    for (int k = 0; k < 30; ++k) {
        many.append(k % 3 == 0 ? QString() : QStringLiteral("选项 %1").arg(k));
    }
    // Question stores what it is given without judging it. A correct option missing from the
    // options, an empty list of correct options and a repeated one must all come back unchanged;
    // the requirement that answers match options is met by the parser, not here. In the second
    // case the correct option at index 29 is the last of thirty, and the explanation has 5000
    // characters.
    const struct {
        QString stem;
        QStringList options;
        QStringList correct;
        QString explanation;
    } cases[] = {
        {QString(), {QString()}, {QString()}, QString()},
        {QStringLiteral("题干"),
         many,
         {many.at(29), QStringLiteral("不在选项中")},
         QString(5000, u'解')},
        {QStringLiteral("题干"), {QStringLiteral("A. √"), QStringLiteral("B. ×")}, {}, QString()},
        // Correct options out of the options' order, and one given twice.
        {QStringLiteral("题干"),
         {QStringLiteral("A. 甲"), QStringLiteral("B. 乙")},
         {QStringLiteral("B. 乙"), QStringLiteral("A. 甲")},
         QString()},
        {QStringLiteral("题干"),
         {QStringLiteral("A. 甲"), QStringLiteral("B. 乙")},
         {QStringLiteral("B. 乙"), QStringLiteral("B. 乙")},
         QString()},
    };
    for (const auto& c : cases) {
        const Question q(QStringLiteral("16_1"), TrainingSubject::professional,
                         QuestionType::single, QStringLiteral("16"), 1, c.stem, c.options,
                         c.correct, c.explanation, 1, 0, 0, 0, 0);
        // QString treats a null and an empty text as equal, so these checks don't tell the two
        // apart.
        EXPECT_EQ(q.stem(), c.stem);
        EXPECT_EQ(q.options(), c.options);
        EXPECT_EQ(q.correctOptions(), c.correct);
        EXPECT_EQ(q.explanation(), c.explanation);
    }
}

TEST(QuestionModels, AttemptFiguresReadBackExactlyWhetherSetOrNot) {
    // Global attempts stay at 0 while the global rate varies, so a rate has to survive even when
    // its attempt count is zero.
    const auto withRates = [](qint64 attempts, double personal, double global) {
        return Question(QStringLiteral("16_1"), TrainingSubject::professional, QuestionType::single,
                        QStringLiteral("16"), 1, QStringLiteral("题干"), {QStringLiteral("A. 甲")},
                        {QStringLiteral("A. 甲")}, QStringLiteral("暂无解析"), 1, attempts,
                        personal, 0, global);
    };
    const Question none = withRates(0, 0, 0);
    EXPECT_EQ(none.personalAttempts(), 0);
    EXPECT_EQ(none.personalCorrectRate(), 0);
    EXPECT_EQ(none.globalCorrectRate(), 0);
    // Negative zero compares equal to zero, so only the sign bit shows whether the given value was
    // kept or replaced by a default 0.
    const Question negativeZero = withRates(0, -0.0, 0);
    EXPECT_TRUE(std::signbit(negativeZero.personalCorrectRate()));
    // The personal rate is 0 beside 3 attempts, and the global rate is 0.25 beside none. Each
    // figure is kept for itself and isn't dropped because its partner is zero. 0.25 is exact in
    // binary, so EXPECT_EQ is suitable.
    const Question some = withRates(3, 0, 0.25);
    EXPECT_EQ(some.personalAttempts(), 3);
    EXPECT_EQ(some.globalCorrectRate(), 0.25);
    EXPECT_FALSE(none == some);
    // Each side is built anew, so equality is checked between separate objects both with and
    // without attempt figures.
    EXPECT_TRUE(none == withRates(0, 0, 0));
    EXPECT_TRUE(some == withRates(3, 0, 0.25));
}
