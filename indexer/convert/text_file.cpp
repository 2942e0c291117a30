// Bounded whole-file reads and the in-memory plain-text reading; see text_file.h.
#include "indexer/convert/text_file.h"

#include "indexer/convert/text_decoding.h"

#include <QFile>
#include <QFileInfo>

namespace tavik {
namespace {

Result<QByteArray> ReadBounded(const QString& path, qint64 maxBytes, bool failWhenLarger) {
  const QFileInfo info(path);
  if (!info.exists()) return Status::Error(ErrorKind::NotFound, path + QStringLiteral(": no such file"));
  if (!info.isFile()) return Status::Error(ErrorKind::Invalid, path + QStringLiteral(": not a regular file"));
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return Status::Error(ErrorKind::IoError, path + QStringLiteral(": ") + file.errorString());
  if (failWhenLarger && file.size() > maxBytes)
    return Status::Error(ErrorKind::Unsupported, path + QStringLiteral(": file of %1 bytes exceeds the limit of %2")
                                                         .arg(file.size())
                                                         .arg(maxBytes));
  QByteArray bytes = file.read(maxBytes);
  if (file.error() != QFileDevice::NoError)
    return Status::Error(ErrorKind::IoError, path + QStringLiteral(": ") + file.errorString());
  return bytes;
}

}  // namespace

Result<QByteArray> ReadFileHead(const QString& path, qint64 maxBytes) { return ReadBounded(path, maxBytes, false); }

Result<QByteArray> ReadWholeFile(const QString& path, qint64 maxBytes) { return ReadBounded(path, maxBytes, true); }

QByteArray CutAtLastLineEnd(QByteArray bytes, bool utf16) {
  if (utf16) {
    bytes.truncate(bytes.size() & ~qsizetype(1));
    return bytes;
  }
  for (qsizetype i = bytes.size() - 1; i >= 0; --i) {
    if (bytes[i] == '\n' || bytes[i] == '\r') {
      bytes.truncate(i + 1);
      return bytes;
    }
  }
  bytes.chop(Utf8CutTailLength(bytes));
  return bytes;
}

Result<QByteArray> ReadTextBytes(const QString& path, qint64 maxBytes) {
  Result<QByteArray> bytes = ReadFileHead(path, maxBytes);
  if (!bytes) return bytes;
  if (LooksBinary(QByteArrayView(*bytes).first(qMin(bytes->size(), kBinarySniffBytes))))
    return Status::Error(ErrorKind::Corrupt, path + QStringLiteral(": binary data, not text"));
  if (QFileInfo(path).size() > bytes->size()) {
    const Bom bom = DetectBom(*bytes);
    *bytes = CutAtLastLineEnd(std::move(*bytes), bom == Bom::Utf16Le || bom == Bom::Utf16Be);
  }
  return bytes;
}

Result<QString> ReadPlainTextFile(const QString& path, qint64 maxBytes) {
  Result<QByteArray> bytes = ReadTextBytes(path, maxBytes);
  if (!bytes) return bytes.status();
  QString text = DecodePlainText(*bytes);
  *bytes = QByteArray();
  // Most files need no change: spare the copy of what can be a large text.
  if (text.contains(u'\r')) text = NormalizeLineEnds(text);
  return text;
}

}  // namespace tavik
