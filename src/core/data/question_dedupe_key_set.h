#pragma once

#include "data/question_from_json.h"

#include <QtGlobal>
#include <vector>

namespace veyra {

// A set of de-duplication keys, as many as a reload has raw questions: a table of slots and the
// keys in the order added, each in one block. A set of one allocation per key would scatter the
// keys among the bank's texts, which a reload builds on the same thread, and the holes they leave
// when freed would stay resident with the bank for its whole life.
class QuestionDedupeKeySet {
public:
    // Adds `key` unless an equal key is there; whether it was added.
    bool insert(QuestionDedupeKey key);
    bool contains(const QuestionDedupeKey& key) const;
    qsizetype size() const { return static_cast<qsizetype>(_keys.size()); }

private:
    // The high half of a key's hash, to tell most unequal keys apart without reading them, and
    // the key's index; a free slot has no index.
    struct Slot {
        quint32 fingerprint;
        quint32 index;
    };

    // The slot of `key`, else the free slot where it would go.
    Slot& _slotFor(const QuestionDedupeKey& key, std::size_t hash);
    const Slot& _slotFor(const QuestionDedupeKey& key, std::size_t hash) const;
    void _grow();

    std::vector<Slot> _slots; // a power of two in size, at most half used
    std::vector<QuestionDedupeKey> _keys;
};

} // namespace veyra
