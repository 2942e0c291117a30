// ReformatText: one pass over the text, cutting at blanks.
#include "text/reformat_text.h"

#include <QRegularExpression>
#include <QStringView>

namespace tavik {

QString ReformatText(const QString& text, qsizetype maxLength, const QString& separator) {
  QString output;
  QString line;
  const QStringView view(text);
  qsizetype start = 0;
  // Each blank ends the word that runs from start up to it. The piece after the last blank never
  // enters this loop and is joined at the end without a length test.
  for (qsizetype blank = view.indexOf(u' '); blank >= 0; blank = view.indexOf(u' ', start)) {
    const QStringView word = view.sliced(start, blank - start);
    start = blank + 1;
    // A leading blank or a second blank in a row gives an empty slice; skipping it is what
    // collapses runs of blanks.
    if (word.isEmpty()) continue;
    // line.size() already counts the previous word's trailing blank, but the new word's own blank
    // is not counted. At maxLength 5: "aa " (3) + "bb" (2) = 5 fits, then "aa bb " (6) + "cc"
    // flushes.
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
    // line is empty here only when no word came before, so a lone word gets the separator in front
    // of it.
    if (line.isEmpty()) line = separator;
    line += rest;
  }
  return output + line;
}

namespace {

QString ExpandTabs(const QString& line) {
  constexpr qsizetype kTabStop = 8;
  if (!line.contains(u'\t')) return line;
  QString out;
  for (const QChar c : line) {
    if (c == u'\t')
      out += QString(kTabStop - out.size() % kTabStop, u' ');
    else
      out += c;
  }
  return out;
}

void TrimEnd(QString& s) {
  while (!s.isEmpty() && s.back().isSpace()) s.chop(1);
}

}  // namespace

QStringList WrapLines(const QString& text, qsizetype width) {
  static const QRegularExpression kLineEnd(QStringLiteral("\\r\\n|[\\r\\n\\x{2028}\\x{2029}]"));
  QStringList out;
  for (const QString& source : text.split(kLineEnd)) {
    QString line = ExpandTabs(source);
    TrimEnd(line);
    while (line.size() > width) {
      // A blank at index `width` still lets the first `width` characters fit.
      qsizetype cut = line.lastIndexOf(u' ', width);
      QString piece = cut > 0 ? line.left(cut) : QString();
      TrimEnd(piece);
      if (piece.isEmpty()) {
        // No blank, or only an indent, before the width: the word is cut.
        piece = line.left(width);
        cut = width;
      }
      out << piece;
      // line.mid(cut) starts at the blank (or the cut point), so the leading blanks are stripped
      // here; any indent survives only on the text line's first piece.
      line = line.mid(cut);
      qsizetype start = 0;
      while (start < line.size() && line[start] == u' ') ++start;
      line.remove(0, start);
    }
    out << line;
  }
  while (!out.isEmpty() && out.back().isEmpty()) out.removeLast();
  return out;
}

}  // namespace tavik
