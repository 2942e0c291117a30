// See hostile_files.h.
#include "tests/hostile_files.h"

#include <zlib.h>

#include <QtEndian>
#include <cstring>

namespace tavik::e2e {
namespace {

// Deflates bytes as one run ending in a full flush: byte-aligned, with no history
// kept, so copies of it can follow each other in one stream.
QByteArray FlushedDeflate(const QByteArray& bytes) {
  // Negative window bits give a raw stream with no header or checksum; RepeatedDeflate adds those
  // itself when asked. The buffer is deflateBound plus slack so one call can write everything.
  // Z_FULL_FLUSH without Z_FINISH leaves the stream unterminated, so pieces can be concatenated
  // and ended once.
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
  QByteArray out(qsizetype(deflateBound(&z, uLong(bytes.size()))) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
  z.avail_in = uInt(bytes.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(out.size());
  deflate(&z, Z_FULL_FLUSH);
  // total_out is what deflate wrote; the unused slack is dropped.
  out.truncate(qsizetype(z.total_out));
  deflateEnd(&z);
  return out;
}

void Put16(QByteArray& b, quint16 v) {
  char x[2];
  qToLittleEndian(v, x);
  b.append(x, 2);
}
void Put32(QByteArray& b, quint32 v) {
  char x[4];
  qToLittleEndian(v, x);
  b.append(x, 4);
}

}  // namespace

// The stream exists only in compressed form: the prefix piece, then the block piece copied
// `repeats` times, then a closing empty final block. Because each piece ends on a full flush,
// inflating it yields prefix + block × repeats. Example: a 1 MiB block of blanks repeated 2047
// times inflates to about 2 GiB.
QByteArray RepeatedDeflate(const QByteArray& prefix, const QByteArray& block, qint64 repeats,
                           bool zlibWrapper) {
  QByteArray out;
  if (zlibWrapper) out += QByteArray("\x78\xda", 2);
  out += FlushedDeflate(prefix);
  const QByteArray piece = FlushedDeflate(block);
  // Reserving once keeps the loop from reallocating across thousands of appended copies.
  out.reserve(out.size() + piece.size() * repeats + 8);
  for (qint64 i = 0; i < repeats; ++i) out += piece;
  out += QByteArray("\x03\x00", 2);  // an empty final block
  // The zlib trailer is the big-endian Adler-32 of the inflated data. It is built from the block's
  // checksum with adler32_combine, once per repeat, so the gigabytes are never summed byte by
  // byte.
  if (zlibWrapper) {
    uLong adler = adler32(1, reinterpret_cast<const Bytef*>(prefix.constData()), uInt(prefix.size()));
    const uLong one = adler32(1, reinterpret_cast<const Bytef*>(block.constData()), uInt(block.size()));
    for (qint64 i = 0; i < repeats; ++i) adler = adler32_combine(adler, one, z_off_t(block.size()));
    char x[4];
    qToBigEndian(quint32(adler), x);
    out.append(x, 4);
  }
  return out;
}

// Zero repeats with an empty block leave the data as `bytes` alone.
ZipEntry DeflatedEntry(const QByteArray& name, const QByteArray& bytes) {
  return RepeatedEntry(name, bytes, QByteArray(), 0);
}

ZipEntry RepeatedEntry(const QByteArray& name, const QByteArray& prefix, const QByteArray& block,
                       qint64 repeats) {
  ZipEntry e;
  e.name = name;
  e.deflated = RepeatedDeflate(prefix, block, repeats, false);
  // Held in 64 bits because repeats can exceed 4 GiB; Zip narrows it to 32 bits when writing the
  // headers.
  e.inflatedSize = prefix.size() + block.size() * repeats;
  // The CRC-32 is built the way the Adler-32 is in RepeatedDeflate: the block's CRC is combined in
  // once per repeat.
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(prefix.constData()), uInt(prefix.size()));
  const uLong one = crc32(0, reinterpret_cast<const Bytef*>(block.constData()), uInt(block.size()));
  for (qint64 i = 0; i < repeats; ++i) crc = crc32_combine(crc, one, z_off_t(block.size()));
  e.crc = quint32(crc);
  return e;
}

// For each entry, a local header and its data go to `out`, while the matching central header,
// which records the local header's offset, collects in `central`. The central directory follows
// all the data, then comes the end record. With statedSize set, both headers claim that
// uncompressed size while the data still inflates to inflatedSize.
QByteArray Zip(const std::vector<ZipEntry>& entries) {
  QByteArray out, central;
  for (const ZipEntry& e : entries) {
    const quint32 stated = quint32(e.statedSize >= 0 ? e.statedSize : e.inflatedSize);
    const quint32 offset = quint32(out.size());
    // One lambda writes both header forms, so crc, sizes and name are the same in the local and
    // central copies.
    auto header = [&](QByteArray& b, bool isCentral) {
      Put32(b, isCentral ? 0x02014b50 : 0x04034b50);
      if (isCentral) Put16(b, 20);  // made by
      Put16(b, 20);                 // needed
      Put16(b, 0);                  // flags
      Put16(b, 8);                  // deflate
      Put16(b, 0);                  // time
      Put16(b, 0x21);               // date
      Put32(b, e.crc);
      Put32(b, quint32(e.deflated.size()));
      Put32(b, stated);
      Put16(b, quint16(e.name.size()));
      Put16(b, 0);  // extra
      if (isCentral) {
        Put16(b, 0);  // comment
        Put16(b, 0);  // disk
        Put16(b, 0);  // internal attributes
        Put32(b, 0);  // external attributes
        Put32(b, offset);
      }
      b += e.name;
    };
    header(out, false);
    out += e.deflated;
    header(central, true);
  }
  const quint32 centralAt = quint32(out.size());
  out += central;
  // End record: two zero disk numbers, the entry count for this disk and in total, the central
  // directory's size and offset, and a zero comment length.
  Put32(out, 0x06054b50);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, quint16(entries.size()));
  Put16(out, quint16(entries.size()));
  Put32(out, quint32(central.size()));
  Put32(out, centralAt);
  Put16(out, 0);
  return out;
}

QByteArray Docx(const QByteArray& documentXml) {
  return Zip({DeflatedEntry("word/document.xml", documentXml)});
}

// Objects are numbered from 1 in vector order. Each object's byte offset is recorded before it is
// written, so its xref entry points at its "n 0 obj" line. The table opens with the free entry for
// object 0, which /Size counts, so three objects give /Size 4. startxref points at the "xref"
// keyword.
QByteArray Pdf(const std::vector<QByteArray>& objects, const QByteArray& extraTrailer) {
  QByteArray out("%PDF-1.4\n");
  std::vector<qsizetype> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(out.size());
    out += QByteArray::number(qsizetype(i + 1)) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const qsizetype xref = out.size();
  out += "xref\n0 " + QByteArray::number(qsizetype(objects.size() + 1)) + "\n0000000000 65535 f \n";
  for (qsizetype at : offsets) out += QByteArray::number(at).rightJustified(10, '0') + " 00000 n \n";
  out += "trailer\n<< /Size " + QByteArray::number(qsizetype(objects.size() + 1)) + " /Root 1 0 R " +
         extraTrailer + ">>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
  return out;
}

// /Length counts `bytes` alone, not the newlines around it after "stream" and before "endstream".
QByteArray PdfStream(const QByteArray& bytes, const QByteArray& dict) {
  return "<< /Length " + QByteArray::number(bytes.size()) + " " + dict + " >>\nstream\n" + bytes +
         "\nendstream";
}

QByteArray SimplePdf(const QByteArray& text) {
  return Pdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
              "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
              "/Resources << /Font << /F1 5 0 R >> >> >>",
              PdfStream("BT /F1 12 Tf 72 712 Td (" + text + ") Tj ET"),
              "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"});
}

QByteArray Dbf(const std::vector<DbfField>& fields, const std::vector<QByteArray>& records) {
  // 32 bytes of table header, 32 per field descriptor and one terminator byte. One 12-wide field
  // gives 65, with a record length of 13 once the leading flag byte is counted.
  const int headerLength = 32 + 32 * int(fields.size()) + 1;
  int recordLength = 1;
  for (const DbfField& f : fields) recordLength += f.width;
  QByteArray b;
  b += char(0x03);
  b += QByteArray("\x7c\x01\x02", 3);  // 2024-01-02
  Put32(b, quint32(records.size()));
  Put16(b, quint16(headerLength));
  Put16(b, quint16(recordLength));
  // Pads the table header to 32 bytes: 12 written so far, plus 20.
  b += QByteArray(20, '\0');
  for (const DbfField& f : fields) {
    QByteArray d(32, '\0');
    // Within each descriptor the name starts at offset 0, the type sits at 11 and the width at 16;
    // the tests patch byte 32 + 16 to change a width.
    std::memcpy(d.data(), f.name, std::strlen(f.name));
    d[11] = f.type;
    d[16] = char(f.width);
    b += d;
  }
  b += char(0x0D);
  // Each record is a blank flag byte followed by its text, cut or padded to recordLength - 1
  // bytes, so the caller must join the fields' texts at their widths.
  for (const QByteArray& r : records) b += ' ' + r.leftJustified(recordLength - 1, ' ', true);
  b += char(0x1A);
  return b;
}

}  // namespace tavik::e2e
