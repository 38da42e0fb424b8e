#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <stdexcept>
#include <string_view>

// The member names of a raw question object that normalisation reads, and where each is found
// among them: by a small hash table when reading an object's members, and while compiling for the
// names the normaliser asks for.

namespace veyra {

// Every member name that normalising a question reads, each once.
inline constexpr std::array<std::string_view, 56> questionMemberKeys = {
    // The subject members, in the order they are asked, then the legal flags.
    "subject", "question_subject", "knowledge_type", "category_type", "category",
    "question_category", "knowledge_category", "module", "module_type", "question_module",
    "exam_subject", "subject_type", "question_belong", "belong", "belong_type",
    "knowledge_type_name", "type_name", "is_legal", "is_legal_knowledge", "legal_knowledge",
    "is_law",
    // The rest, in no particular order.
    "id", "question_id", "pk", "options_format", "question_type", "type", "q_type", "question_text",
    "content", "title", "stem", "question", "question_content", "question_title", "explanation",
    "analysis", "resolve", "answer_analysis", "parsing", "difficulty", "level", "personal_attempts",
    "personal_correct_rate", "global_attempts", "global_correct_rate", "options_list",
    "options_text", "options", "choices", "correct_answer", "correct_answers", "answer", "answers",
    "standard_answer", "right_answer"};
inline constexpr std::size_t subjectKeyCount = 17;
inline constexpr std::size_t subjectMemberCount = 21;

namespace detail {

// The indices into questionMemberKeys, placed by a hash of the name with linear probing: a member
// name is then compared with one known name, rarely two.
inline constexpr std::size_t longestQuestionMemberKey = 21;
inline constexpr std::size_t memberSlotTableSize = 256;
static_assert(std::all_of(questionMemberKeys.begin(), questionMemberKeys.end(),
                          [](std::string_view key) {
                              return !key.empty() && key.size() <= longestQuestionMemberKey;
                          }));

constexpr std::size_t memberNameHash(std::string_view key) {
    const auto unit = [&key](std::size_t index) {
        return static_cast<std::size_t>(static_cast<unsigned char>(key[index]));
    };
    return (key.size() * 37 + unit(0) * 11 + unit(key.size() / 2) * 5 + unit(key.size() - 1)) %
           memberSlotTableSize;
}

inline constexpr auto questionMemberSlotTable = [] {
    std::array<signed char, memberSlotTableSize> table{};
    table.fill(-1);
    for (std::size_t slot = 0; slot < questionMemberKeys.size(); ++slot) {
        std::size_t place = memberNameHash(questionMemberKeys[slot]);
        while (table.at(place) != -1) {
            place = (place + 1) % memberSlotTableSize;
        }
        table.at(place) = static_cast<signed char>(slot);
    }
    return table;
}();

} // namespace detail

// The index of `key` in questionMemberKeys, or -1.
constexpr int questionMemberSlot(std::string_view key) {
    if (key.empty() || key.size() > detail::longestQuestionMemberKey) {
        return -1;
    }
    for (std::size_t place = detail::memberNameHash(key);;
         place = (place + 1) % detail::memberSlotTableSize) {
        const signed char slot = detail::questionMemberSlotTable[place];
        if (slot < 0) {
            return -1;
        }
        if (questionMemberKeys[static_cast<std::size_t>(slot)] == key) {
            return slot;
        }
    }
}

// A name of questionMemberKeys, looked up while compiling: the normaliser asks some twenty names
// of every question, always the same ones. A name not in the list does not compile.
class QuestionMemberName {
public:
    template <std::size_t size>
    consteval QuestionMemberName(const char (&name)[size]) // NOLINT: implicit by design
        : _slot(knownSlot(std::string_view(name, size - 1))) {}

    constexpr std::size_t slot() const { return _slot; }

private:
    static consteval std::size_t knownSlot(std::string_view name) {
        const int slot = questionMemberSlot(name);
        if (slot < 0) {
            throw std::logic_error("not a known question member name");
        }
        return static_cast<std::size_t>(slot);
    }

    std::size_t _slot;
};

} // namespace veyra
