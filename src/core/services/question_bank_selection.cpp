/*
 * Picks questions out of a loaded bank for practice, mock papers, wrong-question and id lists, and
 * counts them for display. The bank-based operations turn the allowed scope ids into a mask
 * indexed by scope and test bank rows for subject and scope against it. What passes is handled as
 * int positions into the question list, grouped by type where order or quotas need it, and only at
 * the end wrapped in a QuestionList. Counts come from the bank's own tallies where these suffice;
 * otherwise the selection itself is run and measured. Nothing is kept between calls, so a position
 * means something only together with the list it was taken from.
 */
#include "services/question_bank_selection.h"

#include <QRandomGenerator>
#include <QSet>
#include <algorithm>

namespace veyra {

namespace {

// The enum value is used directly as an index into arrays of four, so the types must keep the
// values 0 to 3; a fifth type needs wider arrays here and in QuestionTypeBuckets.
size_t typeSlot(QuestionType type) {
    return static_cast<size_t>(type);
}

// Positions enter each bucket in list order, so every bucket is ascending by position, though not
// necessarily by load number.
QuestionTypeBuckets bucketsOf(const QList<Question>& questions) {
    QuestionTypeBuckets buckets;
    for (qsizetype position = 0; position < questions.size(); ++position) {
        buckets[typeSlot(questions.at(position).type())].push_back(static_cast<int>(position));
    }
    return buckets;
}

// Adds up the bank's tallies over the allowed scopes, without visiting a question. The index into
// the mask is the bank's scope index, so the mask must come from the same bank. A mask that allows
// nothing gives four zeros.
std::array<int, 4> poolTypeCounts(const QuestionBank& bank, TrainingSubject subject,
                                  const std::vector<char>& allowed) {
    std::array<int, 4> counts{};
    for (int scope = 0; scope < static_cast<int>(allowed.size()); ++scope) {
        if (allowed[static_cast<size_t>(scope)]) {
            // The quota table serves here only as the list of types; its place numbers are not
            // used.
            for (const auto& [type, quota] : mockExamQuota) {
                counts[typeSlot(type)] += bank.count(scope, subject, type);
            }
        }
    }
    return counts;
}

// The pool's bank positions by type, in bank order.
QuestionTypeBuckets poolBuckets(const QuestionBank& bank, TrainingSubject subject,
                                const std::vector<char>& allowed) {
    QuestionTypeBuckets buckets;
    // The tallies give each bucket's size in advance, so filling it does not reallocate.
    const std::array<int, 4> counts = poolTypeCounts(bank, subject, allowed);
    for (size_t type = 0; type < buckets.size(); ++type) {
        buckets[type].reserve(static_cast<size_t>(counts[type]));
    }
    const std::vector<QuestionBank::Row>& rows = bank.rows();
    // Row positions double as positions in the bank's question list, which the callers pass on as
    // the source of the result.
    for (size_t position = 0; position < rows.size(); ++position) {
        const QuestionBank::Row& row = rows[position];
        if (row.subject == subject && allowed[static_cast<size_t>(row.scope)]) {
            buckets[typeSlot(row.type)].push_back(static_cast<int>(position));
        }
    }
    return buckets;
}

bool anyAllowed(const std::vector<char>& allowed) {
    // Looks for exactly 1, the mark of an allowed scope; an empty mask counts as nothing allowed.
    return std::find(allowed.begin(), allowed.end(), 1) != allowed.end();
}

// Positions ordered by the load number of the question at each.
void sortByNumber(std::vector<int>& positions, const QList<Question>& source) {
    // Stable, so questions with equal numbers stay in the order they had before, which for the
    // buckets is list order.
    std::stable_sort(positions.begin(), positions.end(), [&source](int left, int right) {
        return source.at(left).number() < source.at(right).number();
    });
}

// The buckets one after the other in type order, each by load number, numbered from 1.
QuestionList concatenateRenumbered(const QList<Question>& source, QuestionTypeBuckets& buckets,
                                   bool sortNeeded) {
    qsizetype total = 0;
    for (auto& bucket : buckets) {
        // The sort can be left out when load numbers ascend along the source, because the buckets
        // already hold ascending positions.
        if (sortNeeded) {
            sortByNumber(bucket, source);
        }
        total += static_cast<qsizetype>(bucket.size());
    }
    QList<int> ordered;
    ordered.reserve(total);
    for (const auto& bucket : buckets) {
        ordered.append(QList<int>(bucket.begin(), bucket.end()));
    }
    return QuestionList(source, std::move(ordered), QuestionList::Numbering::fromOne);
}

// Removes questions from the end of a bucket that is shuffled lazily: each removal first swaps
// a uniformly chosen remaining element into the last place, which is Fisher–Yates run one step
// at a time, so no more of the bucket is shuffled than the paper uses.
std::optional<int> takeFrom(const QList<Question>& source, std::vector<int>& bucket,
                            QSet<QString>& usedIds, std::mt19937_64& random) {
    while (!bucket.empty()) {
        // The range shrinks with each removal, so the distribution is built anew; the loop
        // condition keeps size() - 1 from wrapping on an empty bucket.
        std::uniform_int_distribution<size_t> pick(0, bucket.size() - 1);
        std::swap(bucket[pick(random)], bucket.back());
        const int position = bucket.back();
        bucket.pop_back();
        const QString& id = source.at(position).id();
        // A question whose id is already on the paper is dropped for good and the next one tried,
        // so a repeat costs no place. With ids A, A, B in a bucket, two calls yield A and B in
        // some order and a third yields nothing. The id set is shared by all buckets of a paper,
        // so the rule also holds across types.
        if (!usedIds.contains(id)) {
            usedIds.insert(id);
            return position;
        }
    }
    return std::nullopt;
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
            // A ninth allowed scope gives up the prefilter. Nullopt means every id is looked up,
            // whereas an empty list would reject every id.
            if (scopes.size() == mostScopes) {
                return std::nullopt;
            }
            scopes.push_back(bank.scopeIds().at(static_cast<qsizetype>(scope)));
        }
    }
    return scopes;
}

// Compares the text before the first underscore with the scope ids: with scopes 12 and 30, the id
// 12_7 passes, while 45_7 and an id without an underscore do not. Passing proves nothing yet; the
// caller still checks the rows found in the bank.
bool mayBeInScopes(const QString& id, const std::vector<QString>& scopes) {
    // Ids are short: a plain scan beats the library's vectorised search here.
    const QChar* begin = id.constData();
    const QChar* end = begin + id.size();
    const QChar* cut = std::find(begin, end, QChar(u'_'));
    if (cut == end) {
        return false;
    }
    // A view into the id's own characters, so no string is built per id.
    const QStringView scope(begin, cut);
    return std::any_of(scopes.begin(), scopes.end(),
                       [scope](const QString& allowed) { return allowed == scope; });
}

// Bank positions of the pool's wrong questions, by load number.
std::vector<int> wrongPool(const QuestionBank& bank, const QStringList& wrongIds,
                           TrainingSubject subject, const QStringList& allowedScopeIds) {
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
        // Several questions can share an id, so the whole chain is followed until -1, and each is
        // tested for subject and scope on its own.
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
    // Removes only adjacent repeats, hence the sort by position just before.
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    // With ascending load numbers, position order is already number order. Otherwise the stable
    // sort leaves questions with equal numbers in bank order.
    if (!bank.numbersAscending()) {
        sortByNumber(positions, bank.questions());
    }
    return positions;
}

} // namespace

QList<Question> _sortSequential(const QList<Question>& questions) {
    QuestionTypeBuckets buckets = bucketsOf(questions);
    // The list may come in any order, so the buckets are always sorted here.
    return concatenateRenumbered(questions, buckets, true).toList();
}

std::mt19937_64 freshMockExamRandom() {
    return std::mt19937_64(QRandomGenerator::system()->generate64());
}

// The buckets are taken by value because drawing empties them.
QuestionList drawMockExamPaper(const QList<Question>& source, QuestionTypeBuckets buckets,
                               std::mt19937_64& random) {
    QList<int> paper;
    QSet<QString> usedIds;
    // Single-choice places are filled first, so the other types fall back on what is left in this
    // same bucket. With 70 single, 5 multiple, 20 indefinite and 20 judge questions of distinct
    // ids, 40 singles go to their own places and 15 more to the empty multiple places, which makes
    // 100.
    auto& singles = buckets[typeSlot(QuestionType::single)];
    for (const auto& [type, quota] : mockExamQuota) {
        auto& own = buckets[typeSlot(type)];
        for (int place = 0; place < quota; ++place) {
            std::optional<int> position = takeFrom(source, own, usedIds, random);
            // For single-choice places the own bucket is the fallback bucket, so a second try
            // would find it just as empty.
            if (!position && type != QuestionType::single) {
                position = takeFrom(source, singles, usedIds, random);
            }
            if (!position) {
                // Ends this type only; later types may still have questions of their own.
                break;
            }
            paper.append(*position);
        }
    }
    // Until here the paper is grouped by type; this second shuffle mixes the types. A paper of one
    // question or none skips the loop.
    for (qsizetype last = paper.size(); last > 1; --last) {
        std::uniform_int_distribution<qsizetype> pick(0, last - 1);
        std::swap(paper[pick(random)], paper[last - 1]);
    }
    return QuestionList(source, std::move(paper), QuestionList::Numbering::fromOne);
}

QList<Question> _buildMockExamPaper(const QList<Question>& pool) {
    if (pool.isEmpty()) {
        return {};
    }
    std::mt19937_64 random = freshMockExamRandom();
    return drawMockExamPaper(pool, bucketsOf(pool), random).toList();
}

// With 70, 5, 20 and 20 questions the other types give 45 and the singles min(70, 40 + 15) = 55,
// together 100; with only 30 singles the result is 75. The numbers 40 and 20 repeat mockExamQuota
// and must change with it, or the count and the drawn paper disagree.
int mockExamPaperSize(int single, int multiple, int indefinite, int judge) {
    const int m = std::min(multiple, 20);
    const int i = std::min(indefinite, 20);
    const int j = std::min(judge, 20);
    return m + i + j + std::min(single, 40 + (20 - m) + (20 - i) + (20 - j));
}

QuestionList sequentialQuestions(const QuestionBank& bank, TrainingSubject subject,
                                 const QStringList& allowedScopeIds) {
    const std::vector<char> allowed = bank.scopeMask(allowedScopeIds);
    if (!anyAllowed(allowed)) {
        return {};
    }
    QuestionTypeBuckets buckets = poolBuckets(bank, subject, allowed);
    return concatenateRenumbered(bank.questions(), buckets, !bank.numbersAscending());
}

int sequentialCount(const QuestionBank& bank, TrainingSubject subject,
                    const QStringList& allowedScopeIds) {
    const std::array<int, 4> counts =
        poolTypeCounts(bank, subject, bank.scopeMask(allowedScopeIds));
    // The sum alone is enough, since a sequential list leaves out nothing from its pool; no bucket
    // is filled or sorted.
    return counts[0] + counts[1] + counts[2] + counts[3];
}

QuestionList mockExamPaper(const QuestionBank& bank, TrainingSubject subject,
                           const QStringList& allowedScopeIds) {
    const std::vector<char> allowed = bank.scopeMask(allowedScopeIds);
    if (!anyAllowed(allowed)) {
        return {};
    }
    std::mt19937_64 random = freshMockExamRandom();
    return drawMockExamPaper(bank.questions(), poolBuckets(bank, subject, allowed), random);
}

int mockExamCount(const QuestionBank& bank, TrainingSubject subject,
                  const QStringList& allowedScopeIds) {
    // Repeated ids make type tallies too high: three judge questions with one id fill a single
    // place. The test covers the whole subject, so a repeat outside the allowed scopes also leads
    // to a drawn paper, which is discarded after measuring.
    if (!bank.idsDistinct(subject)) {
        return static_cast<int>(mockExamPaper(bank, subject, allowedScopeIds).size());
    }
    const std::array<int, 4> counts =
        poolTypeCounts(bank, subject, bank.scopeMask(allowedScopeIds));
    return mockExamPaperSize(
        counts[typeSlot(QuestionType::single)], counts[typeSlot(QuestionType::multiple)],
        counts[typeSlot(QuestionType::indefinite)], counts[typeSlot(QuestionType::judge)]);
}

QuestionList wrongQuestionList(const QuestionBank& bank, const QStringList& wrongIds,
                               TrainingSubject subject, const QStringList& allowedScopeIds) {
    // The pool is ordered by load number, so the order of the wrong ids does not show in the
    // result.
    const std::vector<int> pool = wrongPool(bank, wrongIds, subject, allowedScopeIds);
    return QuestionList(bank.questions(), QList<int>(pool.begin(), pool.end()),
                        QuestionList::Numbering::asPicked);
}

int wrongQuestionCount(const QuestionBank& bank, const QStringList& wrongIds,
                       TrainingSubject subject, const QStringList& allowedScopeIds) {
    // Costs as much as finding the questions, because repeated or unknown ids make the length of
    // the id list no usable count.
    return static_cast<int>(wrongPool(bank, wrongIds, subject, allowedScopeIds).size());
}

QuestionList questionsInIdOrder(const QuestionBank& bank, const QStringList& ids,
                                TrainingSubject subject, const QStringList& allowedScopeIds) {
    const std::vector<char> allowed = bank.scopeMask(allowedScopeIds);
    if (!anyAllowed(allowed)) {
        return {};
    }
    const std::vector<QuestionBank::Row>& rows = bank.rows();
    QList<int> positions;
    // Remembers positions already listed, since an id may occur twice in the input. Sorting
    // repeats away, as the wrong-question pool does, would lose the order of the ids; the first
    // occurrence decides the place.
    QSet<int> taken;
    for (const QString& id : ids) {
        for (int position = bank.firstWithId(id); position != -1;
             position = bank.nextWithSameId(position)) {
            const QuestionBank::Row& row = rows[static_cast<size_t>(position)];
            if (row.subject == subject && allowed[static_cast<size_t>(row.scope)] &&
                !taken.contains(position)) {
                taken.insert(position);
                positions.append(position);
            }
        }
    }
    return QuestionList(bank.questions(), positions, QuestionList::Numbering::asPicked);
}

QuestionBankStats
selectedScopeStats(const QuestionBank& bank, const QStringList& selection,
                   const std::function<std::optional<QString>(const QString&)>& findTitle) {
    QuestionBankStats stats;
    stats.scopes.reserve(selection.size());
    for (const QString& scopeId : selection) {
        ScopeItemStats item;
        item.title = findTitle(scopeId).value_or(scopeId);
        // A selected scope the bank does not know has a negative index; it keeps its entry, with
        // zero counts.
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
    // The totals go through the mask, not through the entries above, so a scope id repeated in the
    // selection gets two entries but counts once here.
    const std::vector<char> selected = bank.scopeMask(selection);
    const std::array<int, 4> legal = poolTypeCounts(bank, TrainingSubject::legal, selected);
    const std::array<int, 4> professional =
        poolTypeCounts(bank, TrainingSubject::professional, selected);
    stats.legalCount = legal[0] + legal[1] + legal[2] + legal[3];
    stats.totalCount =
        stats.legalCount + professional[0] + professional[1] + professional[2] + professional[3];
    // Taken as the difference, so the two subject counts add up to the total: 80 in total with 30
    // legal leaves 50.
    stats.professionalCount = stats.totalCount - stats.legalCount;
    return stats;
}

} // namespace veyra
