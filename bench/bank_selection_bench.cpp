// One exam-tab rebuild's worth of practice-set operations on a 100,000-question bank: both
// subjects' sequential lists, a mock paper, the wrong list (5,000 wrong ids), the statistics,
// and for 10 subfields the three counts.
#include "data/exam_scope_tree.h"
#include "services/question_bank_selection.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <random>

using namespace veyra;

namespace {

constexpr int scopeCount = 40;
constexpr int questionsPerScope = 2500;
constexpr int wrongCount = 5000;
constexpr int subfieldCount = 10;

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

struct Fixture {
    QuestionBank bank;
    QStringList selection;
    QStringList wrongIds;
    ExamScopeNode root{QStringLiteral("catalog_root"), QStringLiteral("考试范围")};
    QList<ExamScopeNode> subfields;

    Fixture() {
        QList<Question> questions;
        questions.reserve(scopeCount * questionsPerScope);
        int number = 0;
        for (int s = 0; s < scopeCount; ++s) {
            const QString scope = QString::number(1000 + s);
            selection.append(scope);
            for (int k = 0; k < questionsPerScope; ++k) {
                ++number;
                const QString id = scope + u'_' + QString::number(k);
                questions.append(Question(
                    id,
                    k < questionsPerScope / 2 ? TrainingSubject::professional
                                              : TrainingSubject::legal,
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
        wrongIds.removeDuplicates();
        bank = QuestionBank(std::move(questions));

        QList<ExamScopeNode> categoryChildren;
        for (int f = 0; f < subfieldCount; ++f) {
            QList<ExamScopeNode> leaves;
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
};

Fixture& fixture() {
    static Fixture instance;
    return instance;
}

void BM_ExamTabRebuild(benchmark::State& state) {
    Fixture& f = fixture();
    const auto findTitle = [&f](const QString& id) { return findExamScopeTitle(f.root, id); };
    for (auto _ : state) {
        const TrainingSubject subject = TrainingSubject::professional;
        const QuestionList sequential = sequentialQuestions(f.bank, subject, f.selection);
        const QuestionList other = sequentialQuestions(f.bank, TrainingSubject::legal, f.selection);
        const QuestionList paper = mockExamPaper(f.bank, subject, f.selection);
        const QuestionList wrong = wrongQuestionList(f.bank, f.wrongIds, subject, f.selection);
        const QuestionBankStats stats = selectedScopeStats(f.bank, f.selection, findTitle);
        int counts = 0;
        for (const ExamScopeNode& subfield : f.subfields) {
            const QStringList allowed = selectedLeafIdsUnderSubfield(subfield, f.selection);
            counts += sequentialCount(f.bank, subject, allowed);
            counts += mockExamCount(f.bank, subject, allowed);
            counts += wrongQuestionCount(f.bank, f.wrongIds, subject, allowed);
        }
        benchmark::DoNotOptimize(sequential.size() + other.size() + paper.size() + wrong.size() +
                                 stats.totalCount + counts);
    }
}
BENCHMARK(BM_ExamTabRebuild)->Unit(benchmark::kMillisecond);

// The parts of a rebuild on their own, to see where the time goes.
void BM_SequentialList(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            sequentialQuestions(f.bank, TrainingSubject::professional, f.selection).size());
    }
}
BENCHMARK(BM_SequentialList)->Unit(benchmark::kMillisecond);

void BM_MockPaper(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            mockExamPaper(f.bank, TrainingSubject::professional, f.selection).size());
    }
}
BENCHMARK(BM_MockPaper)->Unit(benchmark::kMillisecond);

void BM_WrongList(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            wrongQuestionList(f.bank, f.wrongIds, TrainingSubject::professional, f.selection)
                .size());
    }
}
BENCHMARK(BM_WrongList)->Unit(benchmark::kMillisecond);

void BM_SubfieldCounts(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        int counts = 0;
        for (const ExamScopeNode& subfield : f.subfields) {
            const QStringList allowed = selectedLeafIdsUnderSubfield(subfield, f.selection);
            counts += sequentialCount(f.bank, TrainingSubject::professional, allowed);
            counts += mockExamCount(f.bank, TrainingSubject::professional, allowed);
            counts +=
                wrongQuestionCount(f.bank, f.wrongIds, TrainingSubject::professional, allowed);
        }
        benchmark::DoNotOptimize(counts);
    }
}
BENCHMARK(BM_SubfieldCounts)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    fixture();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
