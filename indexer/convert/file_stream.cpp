// Plain reads through QFile; compressed ones through zlib's inflate in gzip mode,
// member after member (gzip itself writes several when files were concatenated).
#include "indexer/convert/file_stream.h"

#include <zlib.h>

#include <algorithm>

#include "common/native_files.h"
#include "indexer/convert/conversion_limits.h"

namespace tavik {
namespace {

// Compressed bytes read from the file each time the inflater's input buffer runs dry.
constexpr qsizetype kInputBlockBytes = 64 * 1024;
// Starting size of one Read's output buffer, which then doubles up to maxBytes. For example,
// Read(1 MiB) grows 64, 128, 256, 512, 1024 KiB.
constexpr qsizetype kFirstOutputBytes = 64 * 1024;
// Block size used by StreamLength and CopyStream; each loop stops at the first empty block.
constexpr qint64 kLengthBlockBytes = qint64(1) << 20;
constexpr int kGzipWindowBits = 16 + MAX_WBITS;  // gzip header and trailer, no zlib

}  // namespace

// The match ignores case, so "NOTES.TXT.GZ" counts as compressed.
bool IsCompressedName(const QString& path) {
  return path.endsWith(QLatin1String(".gz"), Qt::CaseInsensitive);
}

// Drops exactly the three characters of ".gz"; any other name is returned unchanged.
QString UncompressedName(const QString& path) { return IsCompressedName(path) ? path.chopped(3) : path; }

// The input buffer and z.next_in persist across Read calls, so compressed bytes left over after
// one call are consumed by the next.
struct FileStream::Inflater {
  z_stream z{};
  QByteArray input = QByteArray(kInputBlockBytes, Qt::Uninitialized);
  // Counts across all Reads since Open or Rewind. The bomb bound compares this total, not one
  // call's output.
  qint64 produced = 0;   // decompressed bytes since the first byte
  bool inMember = true;  // a member started and has not reached its trailer
  // Set at the end of the file after a complete member, or when the bytes after a member do not
  // start another. Every Inflate after that returns empty.
  bool ended = false;
  // inflateInit2 runs here in the member initializer; Open fails with Internal when it did not
  // succeed, and the destructor calls inflateEnd only when it did.
  bool ready = inflateInit2(&z, kGzipWindowBits) == Z_OK;
  ~Inflater() {
    if (ready) inflateEnd(&z);
  }
  // Used by Rewind after seeking to 0. Setting avail_in to 0 discards input buffered from the old
  // position, so the next Inflate reads afresh.
  void Reset() {
    inflateReset(&z);
    z.avail_in = 0;
    produced = 0;
    inMember = true;
    ended = false;
  }
};

FileStream::FileStream() = default;
FileStream::~FileStream() = default;

Status FileStream::Open(const QString& path) {
  // Closing first lets one FileStream be reused. m_path is set even when opening fails, so
  // messages name the file, and every outcome is stored in m_status, which Read and Rewind
  // consult.
  Close();
  m_path = path;
  const PathFacts facts = StatPath(path);
  if (!facts.exists)
    return m_status = Status::Error(ErrorKind::NotFound, path + QStringLiteral(": no such file"));
  if (!facts.isFile)
    return m_status = Status::Error(ErrorKind::Invalid, path + QStringLiteral(": not a regular file"));
  if (Status opened = OpenFile(m_file, path, QIODevice::ReadOnly); !opened.ok())
    return m_status = Status::Error(ErrorKind::IoError, opened.message());
  // The compressed size on disk; Inflate's ratio bound is computed from it.
  m_fileSize = m_file.size();
  if (IsCompressedName(path)) {
    m_inflater = std::make_unique<Inflater>();
    if (!m_inflater->ready) {
      Close();
      return m_status =
                 Status::Error(ErrorKind::Internal, path + QStringLiteral(": cannot start decompression"));
    }
  }
  return m_status = Status::Ok();
}

void FileStream::Close() {
  m_file.close();
  m_inflater.reset();
  m_fileSize = 0;
  // Resets the status to Ok and keeps m_path, so a failed stream can be opened again.
  m_status = Status::Ok();
}

// Messages take the form "<path>: reason", for example "/x/a.txt.gz: compressed data cut short".
void FileStream::Fail(ErrorKind kind, const QString& reason) {
  m_status = Status::Error(kind, m_path + QStringLiteral(": ") + reason);
}

Status FileStream::Rewind() {
  // On a closed file this returns the last status unchanged: the failure from Open, or Ok after
  // Close. A successful rewind also clears an earlier read failure.
  if (!m_file.isOpen()) return m_status;
  if (!m_file.seek(0)) {
    Fail(ErrorKind::IoError, m_file.errorString());
    return m_status;
  }
  if (m_inflater) m_inflater->Reset();
  return m_status = Status::Ok();
}

QByteArray FileStream::Read(qint64 maxBytes) {
  // After a failure Read returns empty until Open or Rewind. An empty result means end or failure,
  // and callers tell them apart through the status, as StreamLength does.
  if (!m_status.ok() || !m_file.isOpen() || maxBytes <= 0) return {};
  if (m_inflater) return Inflate(maxBytes);
  QByteArray bytes = m_file.read(maxBytes);
  if (m_file.error() != QFileDevice::NoError) {
    Fail(ErrorKind::IoError, m_file.errorString());
    return {};
  }
  return bytes;
}

// Loops until maxBytes are produced or the stream ends, so a short result means the end. On
// failure it returns empty with m_status set.
QByteArray FileStream::Inflate(qint64 maxBytes) {
  Inflater& in = *m_inflater;
  z_stream& z = in.z;
  QByteArray out(qsizetype(std::min<qint64>(maxBytes, kFirstOutputBytes)), Qt::Uninitialized);
  qint64 filled = 0;
  // A bomb is caught by its ratio as soon as it passes the floor, long before the
  // absolute bound, so a small file never costs more than a few hundred times itself.
  const qint64 bound =
      std::min(kMaxDecompressedBytes, std::max(kZipRatioFloorBytes, kMaxZipRatio * m_fileSize));
  while (filled < maxBytes && !in.ended) {
    if (z.avail_in == 0) {
      const qint64 n = m_file.read(in.input.data(), in.input.size());
      if (n < 0) {
        Fail(ErrorKind::IoError, m_file.errorString());
        return {};
      }
      if (n == 0) {
        // The file ending while a member is open is damage; after a complete member it is the
        // normal end. An empty .gz fails here, because inMember starts true.
        if (in.inMember) {
          Fail(ErrorKind::Corrupt, QStringLiteral("compressed data cut short"));
          return {};
        }
        in.ended = true;
        break;
      }
      z.next_in = reinterpret_cast<Bytef*>(in.input.data());
      z.avail_in = uInt(n);
    }
    if (!in.inMember) {
      // Bytes after a member: another member, or trailing padding that gzip ignores too.
      if (static_cast<unsigned char>(*z.next_in) != 0x1f) {
        in.ended = true;
        break;
      }
      // next_in and avail_in are saved around inflateReset, so the buffered start of the next
      // member is inflated rather than lost.
      const uInt pending = z.avail_in;
      Bytef* next = z.next_in;
      inflateReset(&z);
      z.next_in = next;
      z.avail_in = pending;
      in.inMember = true;
    }
    // The buffer is full, so it doubles, capped at maxBytes.
    if (filled == out.size()) out.resize(qsizetype(std::min<qint64>(maxBytes, out.size() * qint64(2))));
    z.next_out = reinterpret_cast<Bytef*>(out.data() + filled);
    // avail_out is a uInt, so one inflate call gets at most 1 GiB of room.
    z.avail_out = uInt(std::min<qint64>(out.size() - filled, qint64(1) << 30));
    const uInt room = z.avail_out;
    const int rc = inflate(&z, Z_NO_FLUSH);
    const qint64 written = room - z.avail_out;
    filled += written;
    in.produced += written;
    // Both refusals are Unsupported, which ExtractText does not retry with the office suite. The
    // absolute-size message is chosen when that bound is passed; otherwise the ratio message.
    if (in.produced > bound) {
      if (in.produced > kMaxDecompressedBytes)
        Fail(ErrorKind::Unsupported,
             QStringLiteral("more than %1 bytes when decompressed; refused").arg(kMaxDecompressedBytes));
      else
        Fail(ErrorKind::Unsupported,
             QStringLiteral("expands more than %1-fold when decompressed; refused as a compression bomb")
                 .arg(kMaxZipRatio));
      return {};
    }
    if (rc == Z_STREAM_END) {
      in.inMember = false;
    } else if (rc != Z_OK && rc != Z_BUF_ERROR) {
      const QString detail = z.msg ? QString::fromLatin1(z.msg) : QStringLiteral("error %1").arg(rc);
      Fail(ErrorKind::Corrupt, QStringLiteral("damaged compressed data (") + detail + u')');
      return {};
    }
  }
  out.truncate(qsizetype(filled));
  return out;
}

// For a compressed file this is the decompressed length, found by inflating the whole stream, so
// it costs a full decompression.
Result<qint64> StreamLength(const QString& path) {
  FileStream stream;
  if (Status s = stream.Open(path); !s.ok()) return s;
  qint64 length = 0;
  for (;;) {
    const QByteArray block = stream.Read(kLengthBlockBytes);
    if (block.isEmpty()) break;
    length += block.size();
  }
  if (!stream.status().ok()) return stream.status();
  return length;
}

// The target is truncated first. Reading stops at the first empty block, so a failed read returns
// the stream's error after the earlier blocks were already written.
Status CopyStream(const QString& path, const QString& target) {
  FileStream stream;
  if (Status s = stream.Open(path); !s.ok()) return s;
  QFile out;
  if (Status opened = OpenFile(out, target, QIODevice::WriteOnly | QIODevice::Truncate); !opened.ok())
    return opened;
  for (;;) {
    const QByteArray block = stream.Read(kLengthBlockBytes);
    if (block.isEmpty()) break;
    if (out.write(block) != block.size())
      return Status::Error(ErrorKind::IoError, target + QStringLiteral(": ") + out.errorString());
  }
  return stream.status();
}

}  // namespace tavik
