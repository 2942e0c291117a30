// Bounded whole-file reads and the in-memory plain-text reading; see text_file.h.
#include "indexer/convert/text_file.h"

#include "indexer/convert/file_stream.h"
#include "indexer/convert/text_decoding.h"

namespace tavik {
namespace {

struct Bounded {
  QByteArray bytes;
  bool more = false;  // the file holds bytes past the bound
};

Result<Bounded> ReadBounded(const QString& path, qint64 maxBytes, bool failWhenLarger) {
  FileStream stream;
  if (Status s = stream.Open(path); !s.ok()) return s;
  const auto tooLarge = [&](qint64 size) {
    return Status::Error(
        ErrorKind::Unsupported,
        path + QStringLiteral(": file of %1 bytes exceeds the limit of %2").arg(size).arg(maxBytes));
  };
  if (failWhenLarger && !stream.compressed() && stream.fileSize() > maxBytes)
    return tooLarge(stream.fileSize());
  Bounded read;
  read.bytes = stream.Read(maxBytes);
  // One byte further tells a file that ends at the bound from a longer one, and
  // takes a compressed stream that ends here through its trailer check.
  if (stream.status().ok()) read.more = !stream.Read(1).isEmpty();
  if (!stream.status().ok()) return stream.status();
  if (failWhenLarger && read.more)
    return tooLarge(stream.compressed() ? read.bytes.size() + 1 : stream.fileSize());
  return read;
}

}  // namespace

Result<QByteArray> ReadFileHead(const QString& path, qint64 maxBytes) {
  Result<Bounded> read = ReadBounded(path, maxBytes, false);
  if (!read) return read.status();
  return std::move(read->bytes);
}

Result<QByteArray> ReadWholeFile(const QString& path, qint64 maxBytes) {
  Result<Bounded> read = ReadBounded(path, maxBytes, true);
  if (!read) return read.status();
  return std::move(read->bytes);
}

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
  Result<Bounded> read = ReadBounded(path, maxBytes, false);
  if (!read) return read.status();
  QByteArray& bytes = read->bytes;
  if (LooksBinary(QByteArrayView(bytes).first(qMin(bytes.size(), kBinarySniffBytes))))
    return Status::Error(ErrorKind::Corrupt, path + QStringLiteral(": binary data, not text"));
  if (read->more) {
    const Bom bom = DetectBom(bytes);
    bytes = CutAtLastLineEnd(std::move(bytes), bom == Bom::Utf16Le || bom == Bom::Utf16Be);
  }
  return std::move(bytes);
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
