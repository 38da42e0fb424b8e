#include "data/question_dedupe_key_set.h"

#include <limits>
#include <utility>

namespace veyra {

namespace {

constexpr quint32 noIndex = std::numeric_limits<quint32>::max();
constexpr std::size_t fewestSlots = 1024;

quint32 hashOf(const QuestionDedupeKey& key) {
    const auto hash = static_cast<quint64>(qHash(key));
    return static_cast<quint32>(hash ^ (hash >> 32));
}

} // namespace

bool QuestionDedupeKeySet::insert(QuestionDedupeKey key) {
    if ((_keys.size() + 1) * 2 > _slots.size()) {
        _grow();
    }
    const quint32 hash = hashOf(key);
    Slot& slot = _slotFor(key, hash);
    if (slot.index != noIndex) {
        return false;
    }
    slot = {hash, static_cast<quint32>(_keys.size())};
    _keys.push_back(std::move(key));
    return true;
}

bool QuestionDedupeKeySet::contains(const QuestionDedupeKey& key) const {
    return !_slots.empty() && _slotFor(key, hashOf(key)).index != noIndex;
}

QuestionDedupeKeySet::Slot& QuestionDedupeKeySet::_slotFor(const QuestionDedupeKey& key,
                                                           quint32 hash) {
    return const_cast<Slot&>(std::as_const(*this)._slotFor(key, hash));
}

const QuestionDedupeKeySet::Slot& QuestionDedupeKeySet::_slotFor(const QuestionDedupeKey& key,
                                                                 quint32 hash) const {
    const std::size_t mask = _slots.size() - 1;
    for (std::size_t place = hash & mask;; place = (place + 1) & mask) {
        const Slot& slot = _slots[place];
        if (slot.index == noIndex || (slot.hash == hash && _keys[slot.index] == key)) {
            return slot;
        }
    }
}

// The keys are all different: each goes to the first free slot from its place.
void QuestionDedupeKeySet::_grow() {
    Q_ASSERT(_keys.size() < noIndex);
    const std::vector<Slot> used = std::exchange(
        _slots, std::vector<Slot>(std::max(fewestSlots, _slots.size() * 2), Slot{0, noIndex}));
    _keys.reserve(_slots.size() / 2);
    const std::size_t mask = _slots.size() - 1;
    for (const Slot& slot : used) {
        if (slot.index == noIndex) {
            continue;
        }
        std::size_t place = slot.hash & mask;
        while (_slots[place].index != noIndex) {
            place = (place + 1) & mask;
        }
        _slots[place] = slot;
    }
}

} // namespace veyra
