// Node texts and keys of the result tree.
#include "results/query_text.h"

#include <algorithm>

#include "text/word_extraction.h"

namespace tavik {

// Tokenize splits only at blanks, so tabs stay inside words; runs of blanks collapse and an
// all-blank query gives an empty text.
QString FormatQueryText(const QString& query) { return Tokenize(query).join(QLatin1Char(' ')); }

QString QueryNodeText(const QueryRecord& query) {
  QString text;
  if (query.UT != 0) text += QStringLiteral("T-");
  static const char* const kKinds[] = {"All(", "Any(", "IPhrase(", "EPhrase("};
  if (query.Type >= 1 && query.Type <= 4) {
    // Type − 1 indexes kKinds: Type 3 with 12 locations gives "IPhrase(12) ". Types outside 1 to 4
    // get no kind, but "T-" still applies.
    text += QLatin1String(kKinds[query.Type - 1]);
    text += QString::number(query.Locations.size());
    text += QStringLiteral(") ");
  }
  return text + FormatQueryText(query.Query);
}

QString QueryNodeKey(const QString& queryNodeText) { return queryNodeText + QStringLiteral("Query"); }

// Record and Field are shown counted from 1: Record 40000 and Field 4 become "<40001, 5>".
QString ResultLabel(int number, const SourceRecord& source, const Location& location) {
  // Concatenated, not formatted: a path may hold "%1" and the like.
  return QStringLiteral("Result") + QString::number(number) + QStringLiteral(". ") +
         LabelSourcePart(source.source) + source.tableName + QStringLiteral(">-<") +
         QString::number(location.Record + 1) + QStringLiteral(", ") + QString::number(location.Field + 1) +
         QLatin1Char('>');
}

QString ResultNodeKey(const QString& label, const QString& queryNodeText) {
  // IsResultNodeKey looks only at the "Result" prefix, never at the '%' part.
  return label + QLatin1Char('%') + queryNodeText;
}

bool IsResultNodeKey(const QString& key) { return key.startsWith(QStringLiteral("Result")); }

namespace {
qsizetype LastSeparator(const QString& path) {
  // With no separator both lookups give −1, so +1 yields 0: SourceFileName returns the whole path
  // and SourceDirectory an empty text.
  return std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
}
}  // namespace

QString SourceFileName(const QString& path) { return path.mid(LastSeparator(path) + 1); }

QString SourceDirectory(const QString& path) { return path.left(LastSeparator(path) + 1); }

QString LabelSourcePart(const QString& path) { return QLatin1Char('<') + path + QStringLiteral(">-<"); }

}  // namespace tavik
