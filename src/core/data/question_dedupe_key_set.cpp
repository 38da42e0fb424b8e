/*
 * Keeps a hash table with linear probing over an append-only list of keys. insert and contains
 * both fold the key's hash and let _slotFor walk to the slot that holds the key or to the first
 * free one. insert makes room before it probes, which leaves free slots in the table and so ends
 * the walk. Nothing is removed, so reaching a free slot proves that the key is not there.
 */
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

bool QuestionDedupeKeySet::insert(const QuestionDedupeKey& key) {
    // Growing has to come before _slotFor, because it replaces the slots that the returned
    // reference points into. With 1024 slots, the 513th key gives 513 * 2 = 1026 and doubles the
    // table.
    if ((_entries.size() + 1) * 2 > _slots.size()) {
        _grow();
    }
    const quint32 hash = hashOf(key);
    Slot& slot = _slotFor(key, hash);
    if (slot.index != noIndex) {
        return false;
    }
    const QStringView text = key.text();
    Q_ASSERT(_texts.size() + static_cast<std::size_t>(text.size()) < noIndex);
    slot = {hash, static_cast<quint32>(_entries.size())};
    _texts.insert(_texts.end(), text.utf16(), text.utf16() + text.size());
    _entries.push_back({static_cast<quint32>(_texts.size()), key.subject(), key.kind()});
    return true;
}

bool QuestionDedupeKeySet::contains(const QuestionDedupeKey& key) const {
    // An empty table has no slot to probe, and its mask would wrap round to the largest size.
    return !_slots.empty() && _slotFor(key, hashOf(key)).index != noIndex;
}

bool QuestionDedupeKeySet::_holds(quint32 index, const QuestionDedupeKey& key) const {
    const Entry& entry = _entries[index];
    if (entry.kind != key.kind() ||
        (entry.kind != QuestionDedupeKey::Kind::whole && entry.subject != key.subject())) {
        return false;
    }
    // With text ends 5 and 9, entry 1 covers the units 5 to 8.
    const quint32 begin = index == 0 ? 0 : _entries[index - 1].textEnd;
    return QStringView(_texts.data() + begin, entry.textEnd - begin) == key.text();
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
        if (slot.index == noIndex || (slot.hash == hash && _holds(slot.index, key))) {
            return slot;
        }
    }
}

// The keys are all different: each goes to the first free slot from its place.
void QuestionDedupeKeySet::_grow() {
    Q_ASSERT(_entries.size() < noIndex);
    const std::vector<Slot> used = std::exchange(
        _slots, std::vector<Slot>(std::max(fewestSlots, _slots.size() * 2), Slot{0, noIndex}));
    _entries.reserve(_slots.size() / 2);
    const std::size_t mask = _slots.size() - 1;
    for (const Slot& slot : used) {
        if (slot.index == noIndex) {
            continue;
        }
        // A hash of 1500 started at place 476 among 1024 slots and starts at 1500 among 2048.
        std::size_t place = slot.hash & mask;
        while (_slots[place].index != noIndex) {
            place = (place + 1) & mask;
        }
        _slots[place] = slot;
    }
}

} // namespace veyra
