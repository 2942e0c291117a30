// Code page names for the table readers; Qt (built with ICU) does the actual
// conversion. The language-driver table covers the ids dBASE and FoxPro write.
#include "indexer/tables/code_page.h"

#include <QRegularExpression>
#include <utility>

namespace tavik {

namespace {

// Names are checked by asking Qt for a decoder; an empty name is refused before any lookup, so
// only names Qt can actually convert with pass.
bool IsKnown(const QByteArray& name) { return !name.isEmpty() && QStringDecoder(name.constData()).isValid(); }

// One row of the language-driver table: the id a dBASE or FoxPro header stores, and the code page
// that CodecForCodePage turns into a codec name.
struct LanguageDriver {
  int id;
  int codePage;
};

// Language-driver id -> code page (dBASE IV/5, FoxPro and Visual FoxPro ids).
constexpr LanguageDriver kLanguageDrivers[] = {
    {0x01, 437},  {0x02, 850},   {0x03, 1252},  {0x04, 10000}, {0x08, 865},  {0x09, 437},  {0x0A, 850},
    {0x0B, 437},  {0x0D, 437},   {0x0E, 850},   {0x0F, 437},   {0x10, 850},  {0x11, 437},  {0x12, 850},
    {0x13, 932},  {0x14, 850},   {0x15, 437},   {0x16, 850},   {0x17, 865},  {0x18, 437},  {0x19, 437},
    {0x1A, 850},  {0x1B, 437},   {0x1C, 863},   {0x1D, 850},   {0x1F, 852},  {0x22, 852},  {0x23, 852},
    {0x24, 860},  {0x25, 850},   {0x26, 866},   {0x37, 850},   {0x40, 852},  {0x4D, 936},  {0x4E, 949},
    {0x4F, 950},  {0x50, 874},   {0x57, 1252},  {0x58, 1252},  {0x59, 1252}, {0x64, 852},  {0x65, 866},
    {0x66, 865},  {0x67, 861},   {0x6A, 737},   {0x6B, 857},   {0x6C, 863},  {0x78, 950},  {0x79, 949},
    {0x7A, 936},  {0x7B, 932},   {0x7C, 874},   {0x7D, 1255},  {0x7E, 1256}, {0x86, 737},  {0x87, 852},
    {0x88, 857},  {0x96, 10007}, {0x97, 10029}, {0x98, 10006}, {0xC8, 1250}, {0xC9, 1251}, {0xCA, 1254},
    {0xCB, 1253}, {0xCC, 1257},
};

}  // namespace

// Code page 0 yields no codec, and so do numbers for which Qt knows no name. Pages whose names
// follow no numeric pattern are listed here; the rest fall through to built names.
QByteArray CodecForCodePage(int codePage) {
  switch (codePage) {
    case 0:
      return {};
    case 932:
      return "Shift_JIS";
    case 936:
      return "GBK";
    case 949:
      return "windows-949";
    case 950:
      return "Big5";
    case 10000:
      return "macintosh";
    case 10006:
      return "x-mac-greek";
    case 10007:
      return "x-mac-cyrillic";
    case 10029:
      return "x-mac-centraleurroman";
    case 65001:
      return "UTF-8";
    default:
      break;
  }
  // Windows code pages by their Windows names, the DOS ones by IBM's.
  const QByteArray n = QByteArray::number(codePage);
  // For example, 1252 tries "windows-1252" and then "cp1252", while 850 tries "IBM850" and then
  // "cp850". The first name Qt accepts wins.
  const bool windows = codePage == 874 || (codePage >= 1250 && codePage <= 1258);
  const QByteArray first = (windows ? QByteArray("windows-") : QByteArray("IBM")) + n;
  for (const QByteArray& candidate : {first, QByteArray("cp") + n})
    if (IsKnown(candidate)) return candidate;
  return {};
}

// A linear search of the table; an id missing from it yields no codec.
QByteArray CodecForLanguageDriver(int ldid) {
  for (const LanguageDriver& d : kLanguageDrivers)
    if (d.id == ldid) return CodecForCodePage(d.codePage);
  return {};
}

QByteArray CodecForCodePageText(const QByteArray& text) {
  const QByteArray t = text.trimmed();
  if (t.isEmpty()) return {};
  // The id after "LDID/" is read as decimal: "LDID/87" gives 0x57 and so page 1252. A failed parse
  // gives 0, which is not in the table.
  if (t.startsWith("LDID/")) return CodecForLanguageDriver(t.mid(5).toInt());
  bool isNumber = false;
  const int number = t.toInt(&isNumber);
  if (isNumber) return CodecForCodePage(number);
  // "CP1252", "cp 1252" and the like.
  static const QRegularExpression kCp(QStringLiteral("^(?:cp|ansi|oem)[ _-]?(\\d+)$"),
                                      QRegularExpression::CaseInsensitiveOption);
  const auto m = kCp.match(QString::fromLatin1(t));
  // "CP1252" and "ansi_1251" both match; the captured digits go through CodecForCodePage.
  if (m.hasMatch()) return CodecForCodePage(m.captured(1).toInt());
  // Anything else counts only as a codec name Qt itself knows.
  return IsKnown(t) ? t : QByteArray();
}

// Both decoders are stateless, so each Decode call stands alone and no partial character carries
// over into the next one.
CodePageDecoder::CodePageDecoder(const QByteArray& codec)
    : m_fallback("IBM437", QStringConverter::Flag::Stateless) {
  if (IsKnown(codec)) {
    m_decoder = QStringDecoder(codec.constData(), QStringConverter::Flag::Stateless);
    m_hasCodePage = true;
  } else {
    m_decoder = QStringDecoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  }
}

QString CodePageDecoder::Decode(QByteArrayView bytes) {
  if (m_hasCodePage) return m_decoder.decode(bytes);
  // No code page recorded: UTF-8 when the bytes are valid UTF-8.
  QString text = m_decoder.decode(bytes);
  // On invalid UTF-8 the error state is reset so it does not linger into later calls. The same
  // bytes are then decoded as IBM437.
  if (!m_decoder.hasError()) return text;
  m_decoder.resetState();
  return m_fallback.decode(bytes);
}

}  // namespace tavik
