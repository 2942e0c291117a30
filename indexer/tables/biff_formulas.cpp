// The formula text scan: the workbook globals name the sheets and where each
// begins (BIFF5 and later); each sheet's records are then read from its BOF to
// its EOF, skipping the substreams (charts) nested inside it. Every length is
// checked against its record before use.
#include <optional>

#include "indexer/tables/biff_formulas_p.h"
#include "indexer/tables/code_page.h"
#include "indexer/tables/compound_file_p.h"

namespace tavik {

namespace {

constexpr quint16 kBof2 = 0x0009;
constexpr quint16 kBof3 = 0x0209;
constexpr quint16 kBof4 = 0x0409;
constexpr quint16 kBof = 0x0809;  // BIFF5 and BIFF8
constexpr quint16 kEof = 0x000A;
constexpr quint16 kFormula = 0x0006;  // BIFF2, BIFF5 and BIFF8
constexpr quint16 kFormula3 = 0x0206;
constexpr quint16 kFormula4 = 0x0406;
constexpr quint16 kString2 = 0x0007;
constexpr quint16 kString = 0x0207;
constexpr quint16 kContinue = 0x003C;
constexpr quint16 kCodePage = 0x0042;
constexpr quint16 kBoundSheet = 0x0085;

struct Record {
  quint16 type = 0;
  const uchar* data = nullptr;
  int size = 0;
  qsizetype next = 0;  // the offset of the record after it
};

bool IsBof(quint16 type) { return type == kBof2 || type == kBof3 || type == kBof4 || type == kBof; }

class FormulaScan {
 public:
  explicit FormulaScan(QByteArrayView stream) : m_s(stream) { SetCodePage(1252); }

  std::vector<FormulaSheet> Read() {
    const std::optional<Record> first = At(0);
    if (!first || !IsBof(first->type)) return {};
    if (first->type != kBof) {
      // Before BIFF5 a file is one sheet and holds no BOUNDSHEET.
      m_version = first->type == kBof2 ? 2 : (first->type == kBof3 ? 3 : 4);
      FormulaSheet sheet;
      ReadSheet(0, &sheet);
      return {sheet};
    }
    m_version = first->size >= 2 && U16(first->data) == 0x0600 ? 8 : 5;
    struct Bound {
      quint32 offset;
      Record record;
    };
    std::vector<Bound> bound;
    for (std::optional<Record> r = At(first->next); r && r->type != kEof; r = At(r->next)) {
      if (r->type == kCodePage && r->size >= 2) SetCodePage(U16(r->data));
      if (r->type == kBoundSheet && r->size >= 4) bound.push_back({U32(r->data), *r});
    }
    std::vector<FormulaSheet> sheets;
    for (const Bound& b : bound) {
      FormulaSheet sheet;
      sheet.name = SheetName(b.record);
      ReadSheet(b.offset, &sheet);
      sheets.push_back(std::move(sheet));
    }
    return sheets;
  }

 private:
  // The record at off; nullopt when there is none or it is cut short.
  std::optional<Record> At(qsizetype off) const {
    if (off < 0 || off + 4 > m_s.size()) return std::nullopt;
    const auto* p = reinterpret_cast<const uchar*>(m_s.data()) + off;
    const int size = U16(p + 2);
    if (off + 4 + size > m_s.size()) return std::nullopt;
    return Record{U16(p), p + 4, size, off + 4 + size};
  }

  void SetCodePage(int codePage) {
    // 1200 (UTF-16) says only that BIFF8 text is Unicode, which its flags say too.
    QByteArray codec = CodecForCodePage(codePage);
    if (codec.isEmpty()) codec = "windows-1252";
    m_decoder.emplace(codec);
  }

  // Characters of 8 bits: Latin-1 in BIFF8 (the low bytes of UTF-16), the
  // workbook's code page before it.
  QString Narrow(const uchar* p, int n) {
    if (m_version == 8) return QString::fromLatin1(reinterpret_cast<const char*>(p), n);
    return m_decoder->Decode(QByteArrayView(p, n));
  }

  static QString Wide(const uchar* p, int n) {
    QString text;
    text.reserve(n);
    for (int i = 0; i < n; ++i) text += QChar(U16(p + 2 * i));
    return text;
  }

  QString SheetName(const Record& r) {
    if (r.size < 7) return QString();
    const int n = r.data[6];
    if (m_version < 8) return Narrow(r.data + 7, qMin(n, r.size - 7));
    if (r.size < 8) return QString();
    const bool wide = r.data[7] & 1;
    const int avail = (r.size - 8) / (wide ? 2 : 1);
    return wide ? Wide(r.data + 8, qMin(n, avail)) : Narrow(r.data + 8, qMin(n, avail));
  }

  // Reads the sheet whose BOF is at start; nested substreams are skipped.
  void ReadSheet(qsizetype start, FormulaSheet* sheet) {
    int depth = 0;
    // The cell of a text result whose STRING is due.
    bool pending = false;
    quint64 pendingCell = 0;
    for (std::optional<Record> r = At(start); r && m_budget > 0; r = At(r->next)) {
      --m_budget;
      if (IsBof(r->type)) {
        ++depth;
        continue;
      }
      if (depth == 0) return;  // start was no BOF
      if (r->type == kEof) {
        if (--depth == 0) return;
        continue;
      }
      if (depth != 1) continue;
      if (r->type == kFormula || r->type == kFormula3 || r->type == kFormula4) {
        pending = false;
        const int result = m_version == 2 ? 7 : 6;
        if (r->size >= result + 8 && r->data[result] == 0 && U16(r->data + result + 6) == 0xFFFF) {
          pending = true;
          pendingCell = FormulaCellKey(U16(r->data), U16(r->data + 2));
        }
      } else if ((r->type == kString || r->type == kString2) && pending) {
        const QString text = StringValue(*r);
        if (!text.isEmpty()) sheet->texts.insert(pendingCell, text);
        pending = false;
      } else if (r->type == kCodePage && r->size >= 2) {
        SetCodePage(U16(r->data));
      }
    }
  }

  // The text of a STRING record. In BIFF8 a long text goes on in CONTINUE
  // records, each starting with a fresh flags byte for its characters.
  QString StringValue(const Record& r) {
    if (m_version == 2) return r.size < 1 ? QString() : Narrow(r.data + 1, qMin<int>(r.data[0], r.size - 1));
    if (r.size < 2) return QString();
    int chars = U16(r.data);
    if (m_version < 8) return Narrow(r.data + 2, qMin(chars, r.size - 2));
    if (r.size < 3) return QString();
    const uchar flags = r.data[2];
    int at = 3 + ((flags & 8) ? 2 : 0) + ((flags & 4) ? 4 : 0);
    bool wide = flags & 1;
    QString text;
    Record segment = r;
    while (chars > 0 && at <= segment.size) {
      const int take = qMin(chars, qMax(0, segment.size - at) / (wide ? 2 : 1));
      text += wide ? Wide(segment.data + at, take) : Narrow(segment.data + at, take);
      chars -= take;
      if (chars == 0) break;
      const std::optional<Record> next = At(segment.next);
      if (!next || next->type != kContinue || next->size < 1) break;
      segment = *next;
      wide = segment.data[0] & 1;
      at = 1;
    }
    return text;
  }

  QByteArrayView m_s;
  // Records the sheet scans may visit in all: every record once, twice over.
  // Sheet offsets are the file's word, and a hostile file could make each
  // sheet start inside the one before and so visit the stream again and again.
  qsizetype m_budget = m_s.size() / 2;
  int m_version = 8;
  std::optional<CodePageDecoder> m_decoder;
};

}  // namespace

std::vector<FormulaSheet> ReadFormulaTexts(QByteArrayView stream) { return FormulaScan(stream).Read(); }

}  // namespace tavik
