// StringTable against a plain map: keys in order of first sight, through growth.
#include "indexer/string_table.h"

#include <gtest/gtest.h>

#include <QHash>

namespace tavik {
namespace {

// Interns 20000 texts, every third one the empty string and the rest drawn from repeating numbers,
// so repeats are frequent and the table passes far more than 512 distinct texts, which makes Grow
// run several times.
TEST(StringTable, KeysInOrderOfFirstSightThroughGrowth) {
  StringTable table;
  QHash<QString, int> model;
  for (int i = 0; i < 20000; ++i) {
    const QString text = i % 3 == 0 ? QString() : QStringLiteral("w%1").arg((i * 7919) % 9000);
    bool added = false;
    const int key = table.Intern(text, &added);
    EXPECT_EQ(added, !model.contains(text));
    // The model gives a new text its own size as key, which is the dense order of first sight that
    // Intern has to match.
    if (added) model.insert(text, static_cast<int>(model.size()));
    ASSERT_EQ(key, model.value(text));
    EXPECT_EQ(table.Text(key), text);
  }
  EXPECT_EQ(table.size(), model.size());
  for (auto it = model.begin(); it != model.end(); ++it) EXPECT_EQ(table.Find(it.key()), it.value());
  EXPECT_EQ(table.Find(QStringLiteral("absent")), -1);
  table.clear();
  // clear empties the slots as well, so Find takes its empty-table path and the next Intern starts
  // again from key 0.
  EXPECT_EQ(table.Find(QStringLiteral("w7")), -1);
  EXPECT_EQ(table.Intern(QStringLiteral("w7")), 0);
}

}  // namespace
}  // namespace tavik
