// Membership of locations by hashing, and the order-keeping intersection and
// union of location lists built on it (or, when both lists are in (Source, Field,
// Record) order as the word index hands them out, on a side-by-side walk). Both
// cost the sum of the two lengths, not their product, and give exactly the lists
// an entry-by-entry scan would give. A location is the triple (Source, Field,
// Record); its label plays no part.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "storage/records.h"

namespace tavik {

// An open-addressing table from a location to the position it was first added
// at. Sized once for the expected count; it grows when that is exceeded.
class LocationSet {
 public:
  explicit LocationSet(size_t expected = 0);

  // Adds the location with its position; false (and nothing changed) when it is
  // there already.
  bool Insert(const Location& location, int32_t position = 0);
  bool Contains(const Location& location) const { return Find(location) >= 0; }
  // The position the location was added with, or -1.
  int32_t Find(const Location& location) const;
  size_t size() const { return m_size; }

 private:
  struct Slot {
    qint64 source, field, record;
    int32_t position;  // -1 marks an empty slot
  };
  size_t SlotOf(const Location& location) const;
  void Grow();

  std::vector<Slot> m_slots;
  size_t m_mask = 0;
  size_t m_size = 0;
};

// True when the set holds the same place.
inline bool ContainsLocation(const Location& location, const LocationSet& set) {
  return set.Contains(location);
}

// Asked every kPollStride entries (and before the first) while a long list is
// walked; true stops the walk.
using AbortPoll = std::function<bool()>;
inline constexpr size_t kPollStride = 1024;

// Keeps in target only the locations that other also holds, in target's order.
// False when the poll stopped it; target is then as it was.
bool IntersectLocations(std::vector<Location>& target, const std::vector<Location>& other,
                        const AbortPoll& aborted);

// Appends to target, in other's order, each location of other that target did
// not hold before the call. With a limit, stops appending once target holds
// `limit` entries (the first entries of the full union). False when the poll
// stopped it; target is then as it was.
bool UniteLocations(std::vector<Location>& target, const std::vector<Location>& other,
                    const AbortPoll& aborted, size_t limit = SIZE_MAX);

}  // namespace tavik
