#pragma once

#include "data/question_from_json.h"

#include <QStringView>
#include <QtGlobal>
#include <vector>

namespace veyra {

// A set of de-duplication keys, as many as a reload has raw questions: a table of slots, and the
// keys in the order added with their texts copied one after another into one block. Holding the
// keys' own texts (raw ids, stems) instead would keep every such text alive, scattered among the
// answers they were read from, for as long as the set lives.
class QuestionDedupeKeySet {
public:
    // Adds `key` unless an equal key is there; whether it was added.
    bool insert(const QuestionDedupeKey& key);
    bool contains(const QuestionDedupeKey& key) const;
    qsizetype size() const { return static_cast<qsizetype>(_entries.size()); }

private:
    // The key's hash folded to 32 bits, which places the key and tells most unequal keys apart
    // without reading them (so that growing never reads the keys), and the key's index; a free
    // slot has no index.
    struct Slot {
        quint32 hash;
        quint32 index;
    };
    // A key held: where its text ends in _texts (it starts where the one before ends).
    struct Entry {
        quint32 textEnd;
        TrainingSubject subject;
        QuestionDedupeKey::Kind kind;
    };

    // The slot of `key`, else the free slot where it would go.
    Slot& _slotFor(const QuestionDedupeKey& key, quint32 hash);
    const Slot& _slotFor(const QuestionDedupeKey& key, quint32 hash) const;
    bool _holds(quint32 index, const QuestionDedupeKey& key) const;
    void _grow();

    std::vector<Slot> _slots; // a power of two in size, at most half used
    std::vector<Entry> _entries;
    std::vector<char16_t> _texts;
};

} // namespace veyra
