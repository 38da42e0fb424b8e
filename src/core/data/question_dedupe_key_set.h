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
    // The key's hash folded to 32 bits, which places the key and tells most unequal keys apart
    // without reading them (so that growing never reads the keys), and the key's index; a free
    // slot has no index.
    struct Slot {
        quint32 hash;
        quint32 index;
    };

    // The slot of `key`, else the free slot where it would go.
    Slot& _slotFor(const QuestionDedupeKey& key, quint32 hash);
    const Slot& _slotFor(const QuestionDedupeKey& key, quint32 hash) const;
    void _grow();

    std::vector<Slot> _slots; // a power of two in size, at most half used
    std::vector<QuestionDedupeKey> _keys;
};

} // namespace veyra
