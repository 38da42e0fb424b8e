#pragma once

#include "bank_source.h"

#include <cstdint>
#include <map>

namespace veyra::server {

// A generated catalog (4 categories, 10 subfields, 40 practice scopes with the ids 1001 to
// 1040) and banks holding `questionCount` raw questions in all, spread unevenly over the
// scopes. Everything follows from the seed: the same count and seed give the same bytes.
//
// The questions come in the many shapes a real operator's banks arrive in: options as
// structured lists (objects, texts, JSON text), free text (one per line or inline), legacy
// lists, or none for true/false questions; answers as letters, letter lists, option texts,
// true/false words and numbers; types as integers, English words and Chinese phrases; ids under
// `id`, `question_id` or `pk`, or missing; subjects named in several members or implied by the
// list. Each scope uses one of six payload shapes (top-level lists, lists nested in `data`,
// `result` or `payload`, generic lists). About 4 in 100 questions of a scope repeat one of the
// previous scope's questions, and about 1 in 100 choice questions carries a bare position
// number as its answer, which the client's reading rejects.
class SyntheticBank final : public BankSource {
public:
    SyntheticBank(std::size_t questionCount, std::uint64_t seed);

    std::string catalogSuccessBody() const override { return _catalog; }

    // The number of distinct questions of the bank that the client can read: a full reload of
    // all scopes loads exactly this many.
    std::size_t readableQuestions() const { return _readableQuestions; }
    std::optional<std::string> scopeSuccessBody(const std::string& scopeId) const override;

private:
    std::string _catalog;
    std::map<std::string, std::string> _scopes;
    std::size_t _readableQuestions = 0;
};

} // namespace veyra::server
