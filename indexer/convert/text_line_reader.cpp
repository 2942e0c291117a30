// Line reading for text files of any size: the file is read in 1 MiB blocks, each
// decoded into UTF-16 and scanned for line ends. Memory stays at about one block
// plus one line (itself bounded by kMaxLineChars).
#include "indexer/convert/text_line_reader.h"

#include "indexer/convert/conversion_limits.h"

namespace tavik {
namespace {

constexpr qint64 kBlockBytes = qint64(1) << 20;

}  // namespace

Status TextLineReader::Open(const QString& path, TextEncoding encoding) {
  m_file.Close();
  m_buffer.clear();
  m_carry.clear();
  m_pos = 0;
  m_skipLf = m_eof = m_carryIsWholeLine = false;
  m_bytesRead = 0;
  m_fileSize = 0;
  if (m_status = m_file.Open(path); !m_status.ok()) return m_status;
  m_fileSize = m_file.fileSize();
  m_status = DecideEncoding(encoding);
  if (!m_status.ok()) m_file.Close();
  return m_status;
}

Status TextLineReader::DecideEncoding(TextEncoding encoding) {
  const QString path = m_file.path();
  const QByteArray head = m_file.Read(kBinarySniffBytes);
  if (!m_file.status().ok()) return m_file.status();
  const Bom bom = DetectBom(head);
  m_decoding = bom == Bom::Utf16Le   ? Decoding::Utf16Le
               : bom == Bom::Utf16Be ? Decoding::Utf16Be
                                     : Decoding::Utf8;
  const bool detect = encoding == TextEncoding::Detect && bom == Bom::None;
  if (detect && LooksBinary(head))
    return Status::Error(ErrorKind::Corrupt, path + QStringLiteral(": binary data, not text"));
  if (detect || m_file.compressed()) {
    // One pass over the whole file: a single invalid sequence anywhere means the
    // file is not UTF-8, so the decision cannot be made from the head alone. A
    // compressed file is read through even when its encoding is known: the pass
    // checks it and measures the text.
    QByteArray tail;
    bool valid = true;
    qint64 length = 0;
    if (Status s = m_file.Rewind(); !s.ok()) return s;
    while (valid || m_file.compressed()) {
      QByteArray block = m_file.Read(kBlockBytes);
      if (block.isEmpty()) {
        if (!m_file.status().ok()) return m_file.status();
        valid = valid && tail.isEmpty();
        break;
      }
      length += block.size();
      if (!detect || !valid) continue;
      block.prepend(tail);
      const qsizetype cut = Utf8CutTailLength(block);
      valid = IsValidUtf8(QByteArrayView(block).first(block.size() - cut));
      tail = block.last(cut);
    }
    if (detect && !valid) m_decoding = Decoding::Cp1252;
    if (m_file.compressed()) m_fileSize = length;
  }
  switch (m_decoding) {
    case Decoding::Utf8:
      m_decoder = QStringDecoder(QStringConverter::Utf8);
      break;
    case Decoding::Utf16Le:
      m_decoder = QStringDecoder(QStringConverter::Utf16LE);
      break;
    case Decoding::Utf16Be:
      m_decoder = QStringDecoder(QStringConverter::Utf16BE);
      break;
    case Decoding::Cp1252:
      break;
  }
  m_bytesRead = BomLength(bom);
  if (Status s = m_file.Rewind(); !s.ok()) return s;
  if (m_bytesRead > 0) (void)m_file.Read(m_bytesRead);
  return m_file.status();
}

bool TextLineReader::Fill() {
  if (m_eof || !m_file.isOpen()) return false;
  const QByteArray block = m_file.Read(kBlockBytes);
  if (block.isEmpty()) {
    if (!m_file.status().ok()) m_status = m_file.status();
    m_eof = true;
    m_file.Close();
    return false;
  }
  m_bytesRead += block.size();
  m_buffer = m_decoding == Decoding::Cp1252 ? DecodeCp1252(block) : m_decoder.decode(block);
  m_pos = 0;
  return true;
}

bool TextLineReader::BreakIfLong(QString& line) {
  if (line.size() <= kMaxLineChars) return false;
  qsizetype cut = kMaxLineChars;
  for (qsizetype i = kMaxLineChars - 1; i >= kMaxLineChars - kLineBreakSearch; --i) {
    if (line[i] == u' ' || line[i] == u'\t') {
      cut = i + 1;
      break;
    }
  }
  m_carry = line.sliced(cut);
  line.truncate(cut);
  return true;
}

bool TextLineReader::ReadLine(QString& line) {
  line.clear();
  if (!m_status.ok()) return false;
  if (m_carryIsWholeLine) {
    line = std::move(m_carry);
    m_carry.clear();
    m_carryIsWholeLine = BreakIfLong(line);
    return true;
  }
  line = std::move(m_carry);
  m_carry.clear();
  bool any = !line.isEmpty();
  for (;;) {
    if (m_pos >= m_buffer.size()) {
      if (!Fill()) return m_status.ok() && any;
      continue;
    }
    const char16_t* d = reinterpret_cast<const char16_t*>(m_buffer.constData());
    const qsizetype n = m_buffer.size();
    if (m_skipLf) {
      m_skipLf = false;
      if (d[m_pos] == u'\n' && ++m_pos >= n) continue;
    }
    qsizetype i = m_pos;
    while (i < n && d[i] != u'\r' && d[i] != u'\n') ++i;
    line.append(QStringView(d + m_pos, i - m_pos));
    any = true;
    if (i < n) {
      m_skipLf = d[i] == u'\r';
      m_pos = i + 1;
      m_carryIsWholeLine = BreakIfLong(line);
      return true;
    }
    m_pos = n;
    if (BreakIfLong(line)) return true;
  }
}

}  // namespace tavik
