#include "common/paths.h"

#include <unistd.h>

#include <QDir>
#include <climits>

namespace tavik {
namespace {

constexpr char16_t kEscapeBase = 0xEF00;  // + the byte: U+EF80..U+EFFF
constexpr char16_t kFirstEscape = 0xEF80;
constexpr char16_t kLastEscape = 0xEFFF;

bool IsEscape(char16_t c) { return c >= kFirstEscape && c <= kLastEscape; }
bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The length of the valid UTF-8 sequence at p (overlong forms, surrogates and
// code points past U+10FFFF are not valid), or 0.
int ValidSequenceLength(const unsigned char* p, qsizetype left) {
  const unsigned char b = p[0];
  if (b < 0x80) return 1;
  int length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the second byte's range
  if (b >= 0xC2 && b <= 0xDF) {
    length = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3;
    if (b == 0xE0) low = 0xA0;
    if (b == 0xED) high = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4;
    if (b == 0xF0) low = 0x90;
    if (b == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (left < length || p[1] < low || p[1] > high) return 0;
  for (int i = 2; i < length; ++i)
    if (!IsContinuation(p[i])) return 0;
  return length;
}

char32_t CodePoint(const unsigned char* p, int length) {
  if (length == 1) return p[0];
  char32_t c = p[0] & (0x7F >> length);
  for (int i = 1; i < length; ++i) c = (c << 6) | (p[i] & 0x3F);
  return c;
}

}  // namespace

QString WithTrailingSlash(const QString& dir) {
  return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}

QString StartupDirectory() {
  // The directory's own bytes: the toolkit's current path would be lossy.
  char buffer[PATH_MAX];
  if (::getcwd(buffer, sizeof buffer)) return PathFromBytes(buffer) + u'/';
  return QDir::currentPath() + u'/';
}

QString PathFromBytes(QByteArrayView bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const qsizetype n = bytes.size();
  QString text;
  text.reserve(n);
  for (qsizetype i = 0; i < n;) {
    const int length = ValidSequenceLength(p + i, n - i);
    const char32_t c = length ? CodePoint(p + i, length) : 0;
    if (length == 0 || (c >= kFirstEscape && c <= kLastEscape)) {
      // An undecodable byte, or one of an escape character's own bytes.
      const int count = length ? length : 1;
      for (int k = 0; k < count; ++k) text.append(QChar(char16_t(kEscapeBase + p[i + k])));
      i += count;
      continue;
    }
    if (c < 0x10000) {
      text.append(QChar(char16_t(c)));
    } else {
      text.append(QChar(QChar::highSurrogate(c)));
      text.append(QChar(QChar::lowSurrogate(c)));
    }
    i += length;
  }
  return text;
}

bool HasEscapedBytes(QStringView path) {
  for (const QChar c : path)
    if (IsEscape(c.unicode())) return true;
  return false;
}

QByteArray PathBytes(QStringView path) {
  if (!HasEscapedBytes(path)) return path.toUtf8();
  QByteArray bytes;
  bytes.reserve(path.size() * 3);
  qsizetype run = 0;  // start of the text not yet encoded
  for (qsizetype i = 0; i < path.size(); ++i) {
    const char16_t c = path[i].unicode();
    if (!IsEscape(c)) continue;
    bytes += path.sliced(run, i - run).toUtf8();
    bytes += char(c - kEscapeBase);
    run = i + 1;
  }
  bytes += path.sliced(run).toUtf8();
  return bytes;
}

}  // namespace tavik
