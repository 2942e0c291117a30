// A small pull parser for the large parts of a workbook (sheets and shared
// strings), read while they inflate so memory stays bounded whatever the
// part's size. It knows elements, attributes, text, CDATA and the five
// predefined and numeric entities; comments, processing instructions and any
// DOCTYPE are skipped (no entity is ever defined or expanded). Nesting
// deeper than the bound, a single token longer than the bound, or a read
// failure end the parse with Error.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>
#include <optional>

namespace tavik {

class XmlPullReader {
 public:
  enum class Event { StartElement, EndElement, Text, End, Error };

  // read fills a buffer and returns the bytes read, 0 at the end, -1 on
  // failure (then errorText() is asked for the reason).
  using ReadFn = std::function<qint64(char* buf, qint64 max)>;
  using ErrorFn = std::function<QString()>;
  XmlPullReader(ReadFn read, ErrorFn errorText, int maxDepth = 64, qsizetype maxToken = 16 << 20);

  Event Next();

  // The element's name without its namespace prefix (start and end events).
  QByteArrayView LocalName() const { return m_localName; }
  // An attribute of the current start element by its name without prefix,
  // entities decoded.
  std::optional<QByteArray> Attribute(QByteArrayView localName) const;
  // The text of a Text event, entities decoded (UTF-8).
  const QByteArray& Text() const { return m_text; }
  // Open elements, counting the current start element.
  int Depth() const { return m_depth; }
  const QString& Error() const { return m_error; }

 private:
  bool Fill();
  // Index of `needle` at or after `from` in the buffer, reading more as
  // needed; -1 at the end of input or when the token grows too long.
  qsizetype Find(QByteArrayView needle, qsizetype from);
  Event Fail(const QString& why);
  Event StartTag(qsizetype close);
  static QByteArray Decode(QByteArrayView raw);

  ReadFn m_read;
  ErrorFn m_errorText;
  int m_maxDepth;
  qsizetype m_maxToken;

  QByteArray m_buf;
  qsizetype m_pos = 0;
  bool m_eof = false;
  bool m_failed = false;
  bool m_pendingEnd = false;
  int m_depth = 0;

  QByteArray m_name;
  QByteArrayView m_localName;
  QByteArray m_attributes;  // raw attribute text of the current start element
  QByteArray m_text;
  QString m_error;
};

// The local part of a possibly prefixed XML name ("x:row" -> "row").
QByteArrayView LocalPart(QByteArrayView name);

}  // namespace tavik
