#include "data/question_dedupe_key_set.h"

#include <limits>

namespace veyra {

namespace {

constexpr quint32 noIndex = std::numeric_limits<quint32>::max();
constexpr std::size_t fewestSlots = 1024;

quint32 fingerprintOf(std::size_t hash) {
    return static_cast<quint32>(static_cast<quint64>(hash) >> 32);
}

} // namespace

bool QuestionDedupeKeySet::insert(QuestionDedupeKey key) {
    if ((_keys.size() + 1) * 2 > _slots.size()) {
        _grow();
    }
    const std::size_t hash = qHash(key);
    Slot& slot = _slotFor(key, hash);
    if (slot.index != noIndex) {
        return false;
    }
    slot = {fingerprintOf(hash), static_cast<quint32>(_keys.size())};
    _keys.push_back(std::move(key));
    return true;
}

bool QuestionDedupeKeySet::contains(const QuestionDedupeKey& key) const {
    return !_slots.empty() && _slotFor(key, qHash(key)).index != noIndex;
}

QuestionDedupeKeySet::Slot& QuestionDedupeKeySet::_slotFor(const QuestionDedupeKey& key,
                                                           std::size_t hash) {
    return const_cast<Slot&>(std::as_const(*this)._slotFor(key, hash));
}

const QuestionDedupeKeySet::Slot& QuestionDedupeKeySet::_slotFor(const QuestionDedupeKey& key,
                                                                 std::size_t hash) const {
    const std::size_t mask = _slots.size() - 1;
    const quint32 fingerprint = fingerprintOf(hash);
    for (std::size_t place = hash & mask;; place = (place + 1) & mask) {
        const Slot& slot = _slots[place];
        if (slot.index == noIndex ||
            (slot.fingerprint == fingerprint && _keys[slot.index] == key)) {
            return slot;
        }
    }
}

void QuestionDedupeKeySet::_grow() {
    Q_ASSERT(_keys.size() < noIndex);
    _slots.assign(std::max(fewestSlots, _slots.size() * 2), Slot{0, noIndex});
    _keys.reserve(_slots.size() / 2);
    for (std::size_t index = 0; index < _keys.size(); ++index) {
        const std::size_t hash = qHash(_keys[index]);
        _slotFor(_keys[index], hash) = {fingerprintOf(hash), static_cast<quint32>(index)};
    }
}

} // namespace veyra
