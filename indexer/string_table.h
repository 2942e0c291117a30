// Interned strings with dense keys: each distinct text gets the next key (0, 1,
// 2 ...) when first seen. The texts live in one character arena and the table is
// open-addressed, so a lookup hashes and compares in place without allocating:
// the indexer looks up millions of tokens and words this way.
#pragma once

#include <QString>
#include <QStringView>
#include <vector>

namespace tavik {

class StringTable {
 public:
  // The key of text, adding it when new (then *added is set).
  int Intern(QStringView text, bool* added = nullptr) { return Intern(text, Hash(text), added); }
  // The key of text, or -1.
  int Find(QStringView text) const { return Find(text, Hash(text)); }
  // The same with the text's Hash computed by the caller (who may use it too).
  static quint32 Hash(QStringView text);
  int Intern(QStringView text, quint32 hash, bool* added);
  int Find(QStringView text, quint32 hash) const;
  QStringView Text(int key) const {
    const Entry& e = m_entries[static_cast<size_t>(key)];
    return QStringView(m_chars.data() + e.offset, e.length);
  }
  int size() const { return static_cast<int>(m_entries.size()); }
  void clear();
  // Memory held, roughly.
  qsizetype Bytes() const;

 private:
  struct Entry {
    qsizetype offset;
    qsizetype length;
    quint32 hash;
  };
  qsizetype Slot(QStringView text, quint32 hash) const;
  void Grow();

  std::vector<char16_t> m_chars;
  std::vector<Entry> m_entries;
  std::vector<int> m_slots;  // key + 1 per slot, 0 when empty; size is a power of two
};

}  // namespace tavik
