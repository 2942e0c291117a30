// The text of a table hit: header, wrapped value and the whole row.
#include "results/record_view.h"

#include <gtest/gtest.h>

namespace tavik {
namespace {

TEST(RecordViewText, ShowsWhereTheHitIsTheValueAndTheWholeRow) {
  RecordContext context{QStringLiteral("Cities"),
                        1,
                        10,
                        {{QStringLiteral("Name"), QStringLiteral("Longyearbyen")},
                         {QStringLiteral("Place"), QStringLiteral("Longyearbyen, Svalbard")},
                         {QStringLiteral("Population"), std::nullopt},
                         {QStringLiteral("Notes"), QStringLiteral("polar night\nnorthern lights")},
                         {QStringLiteral("Empty"), QString()}}};
  const QString value = QStringLiteral("Longyearbyen, Svalbard, Norway");
  struct Case {
    const char* name;
    qsizetype width;
    bool withRow;
    QString expected;  // lines joined by "|"
  } cases[] = {
      {"whole row", 65, true,
       QStringLiteral("Table: Cities   Field: Place   Record: 11||Longyearbyen, Svalbard, Norway||Whole row:|"
                      "Name: Longyearbyen|Place: Longyearbyen, Svalbard|Population: (no text)|"
                      "Notes: polar night|northern lights|Empty:")},
      // The value is wrapped as the view wraps it (its last word is never
      // measured), every field line at the same width.
      {"narrow", 14, true,
       QStringLiteral(
           "Table: Cities   Field: Place   Record: 11||Longyearbyen, |Svalbard, Norway||Whole row:|"
           "Name:|Longyearbyen|Place:|Longyearbyen,|Svalbard|Population:|(no text)|"
           "Notes: polar|night|northern|lights|Empty:")},
      // Without its row the field is named by its number from 1.
      {"row unread", 65, false,
       QStringLiteral("Table: Cities   Field: 2   Record: 11||Longyearbyen, Svalbard, Norway")},
  };
  for (const Case& c : cases) {
    RecordContext shown = context;
    if (!c.withRow) shown.row.clear();
    EXPECT_EQ(RecordViewText(value, shown, c.width, QStringLiteral("|")), c.expected) << c.name;
  }
  // A value of one word follows the blank line without an extra one.
  EXPECT_EQ(
      RecordViewText(QStringLiteral("Svalbard"), {QStringLiteral("T"), 0, 0, {}}, 65, QStringLiteral("|")),
      QStringLiteral("Table: T   Field: 1   Record: 1||Svalbard"));
}

}  // namespace
}  // namespace tavik
