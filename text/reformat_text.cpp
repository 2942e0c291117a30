// ReformatText: one pass over the text, cutting at blanks.
#include "text/reformat_text.h"

#include <QStringView>

namespace tavik {

QString ReformatText(const QString& text, qsizetype maxLength, const QString& separator) {
  QString output;
  QString line;
  const QStringView view(text);
  qsizetype start = 0;
  for (qsizetype blank = view.indexOf(u' '); blank >= 0; blank = view.indexOf(u' ', start)) {
    const QStringView word = view.sliced(start, blank - start);
    start = blank + 1;
    if (word.isEmpty()) continue;
    if (line.size() + word.size() > maxLength) {
      output += line;
      output += separator;
      line.clear();
    }
    line += word;
    line += u' ';
  }
  const QStringView rest = view.sliced(start);
  if (!rest.isEmpty()) {
    if (line.isEmpty()) line = separator;
    line += rest;
  }
  return output + line;
}

}  // namespace tavik
