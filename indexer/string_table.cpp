// The open-addressed table behind StringTable: linear probing, kept at most half
// full, with the full hash stored per entry so that growing never rehashes text.
#include "indexer/string_table.h"

#include <cstring>

namespace tavik {

quint32 StringTable::Hash(QStringView text) {
  // FNV-1a over UTF-16 units: cheap for the short texts met here, and unseeded
  // (nothing here is exposed to a hostile choice of keys that matters: a slow
  // table costs time, never correctness).
  quint32 h = 2166136261u;
  for (const QChar c : text) {
    h ^= c.unicode();
    h *= 16777619u;
  }
  return h ^ (h >> 15);
}

qsizetype StringTable::Slot(QStringView text, quint32 hash) const {
  const size_t mask = m_slots.size() - 1;
  size_t i = hash & mask;
  for (;;) {
    const int stored = m_slots[i];
    if (stored == 0) return static_cast<qsizetype>(i);
    const Entry& e = m_entries[static_cast<size_t>(stored - 1)];
    if (e.hash == hash && e.length == text.size() &&
        (e.length == 0 ||
         std::memcmp(m_chars.data() + e.offset, text.utf16(), static_cast<size_t>(e.length) * 2) == 0))
      return static_cast<qsizetype>(i);
    i = (i + 1) & mask;
  }
}

void StringTable::Grow() {
  std::vector<int> grown(m_slots.empty() ? 1024 : m_slots.size() * 2, 0);
  const size_t mask = grown.size() - 1;
  for (size_t k = 0; k < m_entries.size(); ++k) {
    size_t i = m_entries[k].hash & mask;
    while (grown[i] != 0) i = (i + 1) & mask;
    grown[i] = static_cast<int>(k) + 1;
  }
  m_slots.swap(grown);
}

int StringTable::Find(QStringView text, quint32 hash) const {
  if (m_slots.empty()) return -1;
  return m_slots[static_cast<size_t>(Slot(text, hash))] - 1;
}

int StringTable::Intern(QStringView text, quint32 hash, bool* added) {
  if ((m_entries.size() + 1) * 2 > m_slots.size()) Grow();
  const qsizetype slot = Slot(text, hash);
  int& stored = m_slots[static_cast<size_t>(slot)];
  if (added) *added = stored == 0;
  if (stored != 0) return stored - 1;
  const qsizetype offset = static_cast<qsizetype>(m_chars.size());
  m_chars.insert(m_chars.end(), text.utf16(), text.utf16() + text.size());
  m_entries.push_back({offset, text.size(), hash});
  stored = static_cast<int>(m_entries.size());
  return stored - 1;
}

void StringTable::clear() {
  m_chars.clear();
  m_entries.clear();
  m_slots.clear();
}

qsizetype StringTable::Bytes() const {
  return static_cast<qsizetype>(m_chars.capacity() * sizeof(char16_t) + m_entries.capacity() * sizeof(Entry) +
                                m_slots.capacity() * sizeof(int));
}

}  // namespace tavik
