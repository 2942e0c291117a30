// The hashed location table and the two list operations of the boolean search.
#include "search/location_set.h"

#include <algorithm>
#include <bit>

namespace tavik {

namespace {

// Scrambles the combined key so that nearby triples spread over the table; SlotOf keeps only the
// low bits of the result.
uint64_t Mix(uint64_t x) {
  x ^= x >> 31;
  x *= 0x7fb5d329728ea185ULL;
  x ^= x >> 27;
  x *= 0x81dadef4bc2dd44dULL;
  x ^= x >> 33;
  return x;
}

// Asks the poll at step 0 and every kPollStride steps after; an empty AbortPoll never stops
// anything. For example, steps 0, 1024 and 2048 poll, while 1 to 1023 do not.
bool Poll(const AbortPoll& aborted, size_t i) { return i % kPollStride == 0 && aborted && aborted(); }

// Strict (Source, Field, Record) order; the label takes no part.
bool Before(const Location& a, const Location& b) {
  if (a.Source != b.Source) return a.Source < b.Source;
  if (a.Field != b.Field) return a.Field < b.Field;
  return a.Record < b.Record;
}

// The word index hands out a word's rows in (Source, Field, Record) order; two
// such lists meet by walking them side by side, without hashing.
bool Sorted(const std::vector<Location>& list) {
  for (size_t i = 1; i < list.size(); ++i)
    if (Before(list[i], list[i - 1])) return false;
  return true;
}

// Walks target once while j only moves forward through other. j skips entries of other below
// target[i], and target[i] is kept when other[j] is the same place. Repeats in target are each
// kept, because j never passes an equal entry. Target is replaced only at the end, so a stop
// leaves it whole.
bool IntersectSorted(std::vector<Location>& target, const std::vector<Location>& other,
                     const AbortPoll& aborted) {
  std::vector<Location> kept;
  size_t j = 0;
  for (size_t i = 0; i < target.size(); ++i) {
    if (Poll(aborted, i)) return false;
    while (j < other.size() && Before(other[j], target[i])) ++j;
    if (j < other.size() && SamePlace(other[j], target[i])) kept.push_back(target[i]);
  }
  target = std::move(kept);
  return true;
}

// Uses the same forward walk, but driven by other: an entry is appended unless the first `before`
// entries of target hold it, so repeats within other are each appended. The loop ends once before
// plus added reaches the limit.
bool UniteSorted(std::vector<Location>& target, const std::vector<Location>& other, const AbortPoll& aborted,
                 size_t limit) {
  const size_t before = target.size();
  std::vector<Location> added;
  size_t i = 0;
  for (size_t k = 0; k < other.size() && before + added.size() < limit; ++k) {
    if (Poll(aborted, k)) return false;
    while (i < before && Before(target[i], other[k])) ++i;
    if (i < before && SamePlace(target[i], other[k])) continue;
    added.push_back(other[k]);
  }
  target.insert(target.end(), std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
  return true;
}

}  // namespace

// Makes room for half as many again as expected plus one, at least 16, rounded up to a power of
// two so the mask can replace a modulo. For example, expected 100 gives 151, so 256 slots and mask
// 255.
LocationSet::LocationSet(size_t expected) {
  const size_t count = std::bit_ceil(std::max<size_t>(16, expected + expected / 2 + 1));
  m_slots.assign(count, Slot{0, 0, 0, -1});
  m_mask = count - 1;
}

// Linear probing: from the hashed slot it steps one slot at a time, wrapping with the mask, until
// it finds the triple or an empty slot, which is where the triple would go. The load limit that
// Insert keeps leaves an empty slot, so the loop ends.
size_t LocationSet::SlotOf(const Location& l) const {
  const uint64_t h =
      Mix(static_cast<uint64_t>(l.Source) * 0x9e3779b97f4a7c15ULL ^
          static_cast<uint64_t>(l.Field) * 0xc2b2ae3d27d4eb4fULL ^ static_cast<uint64_t>(l.Record));
  size_t i = h & m_mask;
  while (m_slots[i].position >= 0 &&
         (m_slots[i].source != l.Source || m_slots[i].field != l.Field || m_slots[i].record != l.Record))
    i = (i + 1) & m_mask;
  return i;
}

bool LocationSet::Insert(const Location& l, int32_t position) {
  // Grows before probing once the new entry would fill more than two thirds of the table. For
  // example, with 16 slots and 10 entries, 33 > 32, so the table doubles to 32.
  if ((m_size + 1) * 3 > m_slots.size() * 2) Grow();
  Slot& slot = m_slots[SlotOf(l)];
  if (slot.position >= 0) return false;
  // A negative position is stored as 0, since -1 would read as an empty slot.
  slot = Slot{l.Source, l.Field, l.Record, position < 0 ? 0 : position};
  ++m_size;
  return true;
}

int32_t LocationSet::Find(const Location& l) const { return m_slots[SlotOf(l)].position; }

// Doubles the table and places each occupied slot again, because the new mask changes where it
// lands. The old slots hold no repeats, so a plain store is enough.
void LocationSet::Grow() {
  std::vector<Slot> old = std::move(m_slots);
  m_slots.assign(old.size() * 2, Slot{0, 0, 0, -1});
  m_mask = m_slots.size() - 1;
  for (const Slot& s : old)
    if (s.position >= 0) m_slots[SlotOf(Location{{}, s.source, s.field, s.record})] = s;
}

bool IntersectLocations(std::vector<Location>& target, const std::vector<Location>& other,
                        const AbortPoll& aborted) {
  // Sorted input takes the side-by-side walk; any other input is hashed below.
  if (Sorted(target) && Sorted(other)) return IntersectSorted(target, other, aborted);
  std::vector<char> keep(target.size(), 0);
  size_t step = 0;
  // Hash the shorter list and walk the longer one. Target may only be hashed by
  // position when it holds no location twice; otherwise hash other.
  bool hashedTarget = target.size() <= other.size();
  if (hashedTarget) {
    LocationSet positions(target.size());
    for (size_t i = 0; i < target.size() && hashedTarget; ++i) {
      if (Poll(aborted, step++)) return false;
      // Insert fails on a repeated place. hashedTarget then turns false and ends this loop, and
      // the table of other is built instead, with keep still all zero.
      hashedTarget = positions.Insert(target[i], static_cast<int32_t>(i));
    }
    if (hashedTarget) {
      for (const Location& l : other) {
        if (Poll(aborted, step++)) return false;
        if (const int32_t at = positions.Find(l); at >= 0) keep[static_cast<size_t>(at)] = 1;
      }
    }
  }
  if (!hashedTarget) {
    LocationSet members(other.size());
    for (const Location& l : other) {
      if (Poll(aborted, step++)) return false;
      members.Insert(l);
    }
    for (size_t i = 0; i < target.size(); ++i) {
      if (Poll(aborted, step++)) return false;
      // keep only marks entries; target moves nothing until every entry is decided, so a stop
      // returns with target untouched.
      keep[i] = ContainsLocation(target[i], members) ? 1 : 0;
    }
  }
  // Compacts in place, keeping target's order.
  size_t kept = 0;
  for (size_t i = 0; i < target.size(); ++i)
    if (keep[i]) target[kept++] = std::move(target[i]);
  target.resize(kept);
  return true;
}

bool UniteLocations(std::vector<Location>& target, const std::vector<Location>& other,
                    const AbortPoll& aborted, size_t limit) {
  // With nothing to add, or target already at the limit, this returns true and leaves target
  // unchanged.
  if (other.empty() || target.size() >= limit) return true;
  if (Sorted(target) && Sorted(other)) return UniteSorted(target, other, aborted, limit);
  LocationSet before(target.size());
  size_t step = 0;
  for (size_t i = 0; i < target.size(); ++i) {
    if (Poll(aborted, step++)) return false;
    before.Insert(target[i], static_cast<int32_t>(i));
  }
  std::vector<Location> added;
  for (const Location& l : other) {
    // The limit is checked before polling, so reaching it ends the walk without another poll.
    if (target.size() + added.size() >= limit) break;
    if (Poll(aborted, step++)) return false;
    // Compared only with target as it was before the call, so a location repeated in other is
    // appended each time.
    if (!ContainsLocation(l, before)) added.push_back(l);
  }
  target.insert(target.end(), std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
  return true;
}

}  // namespace tavik
