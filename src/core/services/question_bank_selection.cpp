#include "services/question_bank_selection.h"

#include <QRandomGenerator>
#include <QSet>
#include <algorithm>

namespace veyra {

namespace {

size_t typeSlot(QuestionType type) {
    return static_cast<size_t>(type);
}

bool byNumber(const Question* left, const Question* right) {
    return left->number() < right->number();
}

QuestionTypeBuckets bucketsOf(const QList<Question>& questions) {
    QuestionTypeBuckets buckets;
    for (const Question& question : questions) {
        buckets[typeSlot(question.type())].push_back(&question);
    }
    return buckets;
}

std::array<int, 4> poolTypeCounts(const QuestionBank& bank, TrainingSubject subject,
                                  const std::vector<char>& allowed) {
    std::array<int, 4> counts{};
    for (int scope = 0; scope < static_cast<int>(allowed.size()); ++scope) {
        if (allowed[static_cast<size_t>(scope)]) {
            for (const auto& [type, quota] : mockExamQuota) {
                counts[typeSlot(type)] += bank.count(scope, subject, type);
            }
        }
    }
    return counts;
}

// The pool's questions by type, in bank order.
QuestionTypeBuckets poolBuckets(const QuestionBank& bank, TrainingSubject subject,
                                const std::vector<char>& allowed) {
    QuestionTypeBuckets buckets;
    const std::array<int, 4> counts = poolTypeCounts(bank, subject, allowed);
    for (size_t type = 0; type < buckets.size(); ++type) {
        buckets[type].reserve(static_cast<size_t>(counts[type]));
    }
    const QList<Question>& questions = bank.questions();
    const std::vector<QuestionBank::Row>& rows = bank.rows();
    for (size_t position = 0; position < rows.size(); ++position) {
        const QuestionBank::Row& row = rows[position];
        if (row.subject == subject && allowed[static_cast<size_t>(row.scope)]) {
            buckets[typeSlot(row.type)].push_back(&questions.at(static_cast<qsizetype>(position)));
        }
    }
    return buckets;
}

bool anyAllowed(const std::vector<char>& allowed) {
    return std::find(allowed.begin(), allowed.end(), 1) != allowed.end();
}

// Concatenates the buckets in type order, each by load number, and renumbers from 1.
QList<Question> concatenateRenumbered(QuestionTypeBuckets& buckets, bool sortByNumber) {
    qsizetype total = 0;
    for (auto& bucket : buckets) {
        if (sortByNumber) {
            std::stable_sort(bucket.begin(), bucket.end(), byNumber);
        }
        total += static_cast<qsizetype>(bucket.size());
    }
    QList<Question> ordered;
    ordered.reserve(total);
    int number = 1;
    for (const auto& bucket : buckets) {
        for (const Question* question : bucket) {
            ordered.append(question->withNumber(number++));
        }
    }
    return ordered;
}

// Removes questions from the end of a bucket that is shuffled lazily: each removal first swaps
// a uniformly chosen remaining element into the last place, which is Fisher–Yates run one step
// at a time, so no more of the bucket is shuffled than the paper uses.
const Question* takeFrom(std::vector<const Question*>& bucket, QSet<QString>& usedIds,
                         std::mt19937_64& random) {
    while (!bucket.empty()) {
        std::uniform_int_distribution<size_t> pick(0, bucket.size() - 1);
        std::swap(bucket[pick(random)], bucket.back());
        const Question* question = bucket.back();
        bucket.pop_back();
        if (!usedIds.contains(question->id())) {
            usedIds.insert(question->id());
            return question;
        }
    }
    return nullptr;
}

// The allowed scopes that hold questions, when they are few enough to test each wrong id's
// scope against them before looking the id up in the bank.
std::optional<std::vector<QString>> scopePrefilter(const QuestionBank& bank,
                                                   const std::vector<char>& allowed) {
    constexpr size_t mostScopes = 8;
    if (!bank.idsCarryScope()) {
        return std::nullopt;
    }
    std::vector<QString> scopes;
    for (size_t scope = 0; scope < allowed.size(); ++scope) {
        if (allowed[scope]) {
            if (scopes.size() == mostScopes) {
                return std::nullopt;
            }
            scopes.push_back(bank.scopeIds().at(static_cast<qsizetype>(scope)));
        }
    }
    return scopes;
}

bool mayBeInScopes(const QString& id, const std::vector<QString>& scopes) {
    // Ids are short: a plain scan beats the library's vectorised search here.
    const QChar* begin = id.constData();
    const QChar* end = begin + id.size();
    const QChar* cut = std::find(begin, end, QChar(u'_'));
    if (cut == end) {
        return false;
    }
    const QStringView scope(begin, cut);
    return std::any_of(scopes.begin(), scopes.end(),
                       [scope](const QString& allowed) { return allowed == scope; });
}

// Wrong questions of the pool, by load number.
std::vector<const Question*> wrongPool(const QuestionBank& bank, const QStringList& wrongIds,
                                       TrainingSubject subject,
                                       const QStringList& allowedScopeIds) {
    const std::vector<char> allowed = bank.scopeMask(allowedScopeIds);
    if (!anyAllowed(allowed)) {
        return {};
    }
    const std::optional<std::vector<QString>> prefilter = scopePrefilter(bank, allowed);
    const std::vector<QuestionBank::Row>& rows = bank.rows();
    std::vector<int> positions;
    for (const QString& id : wrongIds) {
        if (prefilter && !mayBeInScopes(id, *prefilter)) {
            continue;
        }
        for (int position = bank.firstWithId(id); position != -1;
             position = bank.nextWithSameId(position)) {
            const QuestionBank::Row& row = rows[static_cast<size_t>(position)];
            if (row.subject == subject && allowed[static_cast<size_t>(row.scope)]) {
                positions.push_back(position);
            }
        }
    }
    // Positions are unique per question even when the wrong ids repeat one.
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    std::vector<const Question*> pool;
    pool.reserve(positions.size());
    for (const int position : positions) {
        pool.push_back(&bank.questions().at(position));
    }
    if (!bank.numbersAscending()) {
        std::stable_sort(pool.begin(), pool.end(), byNumber);
    }
    return pool;
}

} // namespace

QList<Question> _renumber(const QList<Question>& ordered) {
    QList<Question> renumbered;
    renumbered.reserve(ordered.size());
    int number = 1;
    for (const Question& question : ordered) {
        renumbered.append(question.withNumber(number++));
    }
    return renumbered;
}

QList<Question> _sortSequential(const QList<Question>& questions) {
    QuestionTypeBuckets buckets = bucketsOf(questions);
    return concatenateRenumbered(buckets, true);
}

std::mt19937_64 freshMockExamRandom() {
    return std::mt19937_64(QRandomGenerator::system()->generate64());
}

QList<Question> drawMockExamPaper(QuestionTypeBuckets buckets, std::mt19937_64& random) {
    std::vector<const Question*> paper;
    QSet<QString> usedIds;
    auto& singles = buckets[typeSlot(QuestionType::single)];
    for (const auto& [type, quota] : mockExamQuota) {
        auto& own = buckets[typeSlot(type)];
        for (int place = 0; place < quota; ++place) {
            const Question* question = takeFrom(own, usedIds, random);
            if (question == nullptr && type != QuestionType::single) {
                question = takeFrom(singles, usedIds, random);
            }
            if (question == nullptr) {
                break;
            }
            paper.push_back(question);
        }
    }
    for (size_t last = paper.size(); last > 1; --last) {
        std::uniform_int_distribution<size_t> pick(0, last - 1);
        std::swap(paper[pick(random)], paper[last - 1]);
    }
    QList<Question> numbered;
    numbered.reserve(static_cast<qsizetype>(paper.size()));
    int number = 1;
    for (const Question* question : paper) {
        numbered.append(question->withNumber(number++));
    }
    return numbered;
}

QList<Question> _buildMockExamPaper(const QList<Question>& pool) {
    if (pool.isEmpty()) {
        return {};
    }
    std::mt19937_64 random = freshMockExamRandom();
    return drawMockExamPaper(bucketsOf(pool), random);
}

int mockExamPaperSize(int single, int multiple, int indefinite, int judge) {
    const int m = std::min(multiple, 20);
    const int i = std::min(indefinite, 20);
    const int j = std::min(judge, 20);
    return m + i + j + std::min(single, 40 + (20 - m) + (20 - i) + (20 - j));
}

QList<Question> sequentialQuestions(const QuestionBank& bank, TrainingSubject subject,
                                    const QStringList& allowedScopeIds) {
    const std::vector<char> allowed = bank.scopeMask(allowedScopeIds);
    if (!anyAllowed(allowed)) {
        return {};
    }
    QuestionTypeBuckets buckets = poolBuckets(bank, subject, allowed);
    return concatenateRenumbered(buckets, !bank.numbersAscending());
}

int sequentialCount(const QuestionBank& bank, TrainingSubject subject,
                    const QStringList& allowedScopeIds) {
    const std::array<int, 4> counts =
        poolTypeCounts(bank, subject, bank.scopeMask(allowedScopeIds));
    return counts[0] + counts[1] + counts[2] + counts[3];
}

QList<Question> mockExamPaper(const QuestionBank& bank, TrainingSubject subject,
                              const QStringList& allowedScopeIds) {
    const std::vector<char> allowed = bank.scopeMask(allowedScopeIds);
    if (!anyAllowed(allowed)) {
        return {};
    }
    std::mt19937_64 random = freshMockExamRandom();
    return drawMockExamPaper(poolBuckets(bank, subject, allowed), random);
}

int mockExamCount(const QuestionBank& bank, TrainingSubject subject,
                  const QStringList& allowedScopeIds) {
    if (!bank.idsDistinct(subject)) {
        return static_cast<int>(mockExamPaper(bank, subject, allowedScopeIds).size());
    }
    const std::array<int, 4> counts =
        poolTypeCounts(bank, subject, bank.scopeMask(allowedScopeIds));
    return mockExamPaperSize(
        counts[typeSlot(QuestionType::single)], counts[typeSlot(QuestionType::multiple)],
        counts[typeSlot(QuestionType::indefinite)], counts[typeSlot(QuestionType::judge)]);
}

QList<Question> wrongQuestionList(const QuestionBank& bank, const QStringList& wrongIds,
                                  TrainingSubject subject, const QStringList& allowedScopeIds) {
    const std::vector<const Question*> pool = wrongPool(bank, wrongIds, subject, allowedScopeIds);
    QList<Question> wrong;
    wrong.reserve(static_cast<qsizetype>(pool.size()));
    for (const Question* question : pool) {
        wrong.append(*question);
    }
    return wrong;
}

int wrongQuestionCount(const QuestionBank& bank, const QStringList& wrongIds,
                       TrainingSubject subject, const QStringList& allowedScopeIds) {
    return static_cast<int>(wrongPool(bank, wrongIds, subject, allowedScopeIds).size());
}

QuestionBankStats
selectedScopeStats(const QuestionBank& bank, const QStringList& selection,
                   const std::function<std::optional<QString>(const QString&)>& findTitle) {
    QuestionBankStats stats;
    stats.scopes.reserve(selection.size());
    for (const QString& scopeId : selection) {
        ScopeItemStats item;
        item.title = findTitle(scopeId).value_or(scopeId);
        if (const int scope = bank.scopeIndex(scopeId); scope >= 0) {
            for (const TrainingSubject subject :
                 {TrainingSubject::legal, TrainingSubject::professional}) {
                item.singleCount += bank.count(scope, subject, QuestionType::single);
                item.multipleCount += bank.count(scope, subject, QuestionType::multiple);
                item.indefiniteCount += bank.count(scope, subject, QuestionType::indefinite);
                item.judgeCount += bank.count(scope, subject, QuestionType::judge);
            }
        }
        stats.scopes.append(item);
    }
    const std::vector<char> selected = bank.scopeMask(selection);
    const std::array<int, 4> legal = poolTypeCounts(bank, TrainingSubject::legal, selected);
    const std::array<int, 4> professional =
        poolTypeCounts(bank, TrainingSubject::professional, selected);
    stats.legalCount = legal[0] + legal[1] + legal[2] + legal[3];
    stats.totalCount =
        stats.legalCount + professional[0] + professional[1] + professional[2] + professional[3];
    stats.professionalCount = stats.totalCount - stats.legalCount;
    return stats;
}

} // namespace veyra
