// Excel 2007+ workbooks (.xlsx) read from their zip package: the workbook
// part and its relationships with pugixml (small parts, size-capped), shared
// strings and sheets with the pull parser while they inflate. Each worksheet
// is a table; field N is column N counted from column A and row R the sheet's
// row R + 1, so a location names one cell. Text, inline-string and
// string-formula cells are text; numbers, dates, booleans and errors are not.
#include "indexer/tables/readers_p.h"
#include "indexer/tables/xml_pull.h"
#include "indexer/tables/zip_package.h"

#include <pugixml.hpp>

#include <QDir>

#include <algorithm>
#include <cstring>

namespace tavik {

namespace {

constexpr qint64 kMaxSmallPart = 16ll << 20;         // workbook, relationships
constexpr qint64 kMaxSharedStrings = 64ll << 20;     // all shared strings of a workbook
constexpr qint64 kMaxSheetPart = 1ll << 30;          // one sheet, read while it inflates
constexpr int kMaxDepth = 64;
constexpr qsizetype kMaxCellChars = 1 << 20;
constexpr int kMaxColumns = 16384;                   // XFD
constexpr qint64 kMaxRows = 1048576;

// Text escapes the format uses for characters XML cannot carry: _xHHHH_.
QString Unescape(const QByteArray& utf8) {
  QString s = QString::fromUtf8(utf8);
  if (!s.contains(QLatin1String("_x"))) return s;
  QString out;
  out.reserve(s.size());
  for (qsizetype i = 0; i < s.size(); ++i) {
    if (s[i] == u'_' && i + 6 < s.size() && s[i + 1] == u'x' && s[i + 6] == u'_') {
      bool ok = false;
      const ushort code = s.mid(i + 2, 4).toUShort(&ok, 16);
      if (ok) {
        out += QChar(code);
        i += 6;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

Status Corrupt(const QString& where, const QString& what) { return CorruptStatus(where, what); }

// Parses a small part and refuses nesting deeper than kMaxDepth (walked
// without recursion).
Status ParseSmallXml(ZipPackage& zip, const QString& part, pugi::xml_document* doc) {
  auto bytes = zip.Read(part, kMaxSmallPart);
  if (!bytes) return bytes.status();
  const pugi::xml_parse_result r = doc->load_buffer(bytes->constData(), bytes->size(), pugi::parse_default);
  if (!r) return Corrupt(zip.Path(), QStringLiteral("part %1 is not well-formed XML (%2)").arg(part, QString::fromUtf8(r.description())));
  int depth = 0;
  pugi::xml_node n = doc->first_child();
  while (n) {
    if (n.first_child()) {
      n = n.first_child();
      if (++depth > kMaxDepth) return Corrupt(zip.Path(), QStringLiteral("part %1 is nested deeper than %2 levels").arg(part).arg(kMaxDepth));
      continue;
    }
    while (n && !n.next_sibling()) {
      n = n.parent();
      --depth;
    }
    if (n) n = n.next_sibling();
  }
  return Status::Ok();
}

const char* LocalName(const pugi::xml_node& n) {
  const char* name = n.name();
  const char* colon = std::strrchr(name, ':');
  return colon ? colon + 1 : name;
}

pugi::xml_node Child(const pugi::xml_node& parent, const char* local) {
  for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
    if (std::strcmp(LocalName(c), local) == 0) return c;
  return {};
}

const char* AttributeByLocal(const pugi::xml_node& n, const char* local) {
  for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
    const char* name = a.name();
    const char* colon = std::strrchr(name, ':');
    // Relationship ids are the only prefixed attributes asked for ("r:id");
    // a plain "id" must not be taken for them.
    if (std::strcmp(colon ? colon + 1 : name, local) == 0 && (colon || std::strcmp(local, "id") != 0)) return a.value();
  }
  return "";
}

// A relationship target resolved against the folder of the part that owns
// it; absolute targets start from the package root.
QString ResolveTarget(const QString& ownerPart, const QString& target) {
  if (target.startsWith(u'/')) return QDir::cleanPath(target.mid(1));
  const qsizetype slash = ownerPart.lastIndexOf(u'/');
  const QString folder = slash < 0 ? QString() : ownerPart.left(slash + 1);
  return QDir::cleanPath(folder + target);
}

struct Relationship {
  QString type;
  QString target;
};

Result<std::vector<std::pair<QString, Relationship>>> ReadRelationships(ZipPackage& zip, const QString& owner) {
  const qsizetype slash = owner.lastIndexOf(u'/');
  const QString relsPart = (slash < 0 ? QString() : owner.left(slash + 1)) + QStringLiteral("_rels/") +
                           owner.mid(slash + 1) + QStringLiteral(".rels");
  std::vector<std::pair<QString, Relationship>> out;
  if (!zip.Has(relsPart)) return out;
  pugi::xml_document doc;
  if (Status s = ParseSmallXml(zip, relsPart, &doc); !s.ok()) return s;
  for (pugi::xml_node r = Child(doc, "Relationships").first_child(); r; r = r.next_sibling()) {
    if (std::strcmp(LocalName(r), "Relationship") != 0) continue;
    if (QString::fromUtf8(r.attribute("TargetMode").value()).compare(QLatin1String("External"), Qt::CaseInsensitive) == 0)
      continue;
    out.push_back({QString::fromUtf8(r.attribute("Id").value()),
                   {QString::fromUtf8(r.attribute("Type").value()),
                    ResolveTarget(owner, QString::fromUtf8(r.attribute("Target").value()))}});
  }
  return out;
}

// All shared strings in one buffer, so a workbook of many small strings costs
// four bytes of index per string.
struct SharedStrings {
  QString text;
  std::vector<qsizetype> starts;  // string i is text[starts[i], starts[i + 1])
  qsizetype Count() const { return qsizetype(starts.size()) - 1; }
  QString At(qsizetype i) const { return text.mid(starts[i], starts[i + 1] - starts[i]); }
};

std::unique_ptr<XmlPullReader> PullReader(ZipPartStream* stream) {
  return std::make_unique<XmlPullReader>(
      [stream](char* buf, qint64 max) { return stream->Read(buf, max); }, [stream] { return stream->Error(); },
      kMaxDepth);
}

Result<std::shared_ptr<const SharedStrings>> ReadSharedStrings(ZipPackage& zip, const QString& part) {
  auto strings = std::make_shared<SharedStrings>();
  strings->starts.push_back(0);
  if (part.isEmpty() || !zip.Has(part)) return std::shared_ptr<const SharedStrings>(strings);
  auto stream = zip.OpenStream(part, kMaxSharedStrings);
  if (!stream) return stream.status();
  auto xml = PullReader(stream->get());
  // Text of <t> elements inside <si>, leaving out phonetic runs (<rPh>).
  bool inItem = false;
  int inT = 0;
  int phonetic = 0;
  QByteArray item;
  for (;;) {
    const auto ev = xml->Next();
    if (ev == XmlPullReader::Event::Error) return Corrupt(zip.Path(), QStringLiteral("shared strings: ") + xml->Error());
    if (ev == XmlPullReader::Event::End) break;
    const QByteArrayView name = xml->LocalName();
    if (ev == XmlPullReader::Event::StartElement) {
      if (name == "si") {
        inItem = true;
        item.clear();
      } else if (name == "rPh") {
        ++phonetic;
      } else if (name == "t") {
        ++inT;
      }
    } else if (ev == XmlPullReader::Event::EndElement) {
      if (name == "si" && inItem) {
        inItem = false;
        strings->text += Unescape(item);
        strings->starts.push_back(strings->text.size());
      } else if (name == "rPh" && phonetic > 0) {
        --phonetic;
      } else if (name == "t" && inT > 0) {
        --inT;
      }
    } else if (ev == XmlPullReader::Event::Text && inItem && inT > 0 && phonetic == 0) {
      if (item.size() < kMaxCellChars) item += xml->Text();
    }
  }
  return std::shared_ptr<const SharedStrings>(strings);
}

// "BC12" -> column 54 (0-based) and row 12; false for a malformed reference.
bool ParseCellRef(QByteArrayView ref, int* column, qint64* row) {
  qsizetype i = 0;
  int col = 0;
  while (i < ref.size() && ((ref[i] >= 'A' && ref[i] <= 'Z') || (ref[i] >= 'a' && ref[i] <= 'z'))) {
    col = col * 26 + ((ref[i] & 0x1F));
    if (col > kMaxColumns) return false;
    ++i;
  }
  if (i == 0) return false;
  *column = col - 1;
  *row = 0;
  if (i < ref.size()) {
    bool ok = false;
    *row = ref.sliced(i).toLongLong(&ok);
    if (!ok) return false;
  }
  return true;
}

struct Cell {
  int column = 0;
  bool text = false;     // a text cell (its value is read)
  bool present = false;  // holds any value at all (not only formatting)
  QString value;
};

struct Row {
  qint64 number = 0;  // 1-based, as the sheet numbers it
  std::vector<Cell> cells;  // by column
};

// Walks the <row> elements of one sheet part, one at a time.
class SheetRows {
 public:
  SheetRows(QString where, std::shared_ptr<const SharedStrings> strings)
      : m_where(std::move(where)), m_strings(std::move(strings)) {}

  Status Open(const QString& path, const QString& part) {
    auto zip = ZipPackage::Open(path);
    if (!zip) return zip.status();
    m_zip = std::move(*zip);
    auto stream = m_zip->OpenStream(part, kMaxSheetPart);
    if (!stream) return stream.status();
    m_stream = std::move(*stream);
    m_xml = PullReader(m_stream.get());
    return Status::Ok();
  }

  // The next row; false at the end of the sheet, or with *status set on
  // failure.
  bool Read(Row* row, Status* status) {
    row->cells.clear();
    bool inRow = false;
    bool inCell = false;
    int inValue = 0;
    int inInline = 0;
    int inT = 0;
    int phonetic = 0;
    QByteArray cellType;
    QByteArray value;
    QByteArray inlineText;
    int column = -1;
    for (;;) {
      const auto ev = m_xml->Next();
      if (ev == XmlPullReader::Event::Error) {
        *status = Corrupt(m_where, m_xml->Error());
        return false;
      }
      if (ev == XmlPullReader::Event::End) {
        if (inRow) *status = Corrupt(m_where, QStringLiteral("the sheet ends inside row %1").arg(row->number));
        return false;
      }
      const QByteArrayView name = m_xml->LocalName();
      if (ev == XmlPullReader::Event::StartElement) {
        if (name == "row") {
          inRow = true;
          qint64 n = m_lastRow + 1;
          if (auto r = m_xml->Attribute("r")) {
            bool ok = false;
            n = r->toLongLong(&ok);
            if (!ok) n = -1;
          }
          if (n <= m_lastRow || n > kMaxRows) {
            *status = Corrupt(m_where, QStringLiteral("row number %1 out of order or range").arg(n));
            return false;
          }
          row->number = m_lastRow = n;
          column = -1;
        } else if (inRow && name == "c") {
          inCell = true;
          cellType = m_xml->Attribute("t").value_or(QByteArray());
          value.clear();
          inlineText.clear();
          int c = column + 1;
          if (auto ref = m_xml->Attribute("r")) {
            qint64 refRow = 0;
            if (!ParseCellRef(*ref, &c, &refRow)) {
              *status = Corrupt(m_where, QStringLiteral("bad cell reference \"%1\"").arg(QString::fromUtf8(*ref)));
              return false;
            }
          }
          if (c >= kMaxColumns) {
            *status = Corrupt(m_where, QStringLiteral("a cell beyond the last column"));
            return false;
          }
          column = c;
        } else if (inCell && name == "v") {
          ++inValue;
        } else if (inCell && name == "is") {
          ++inInline;
        } else if (inCell && name == "rPh") {
          ++phonetic;
        } else if (inInline && name == "t") {
          ++inT;
        }
      } else if (ev == XmlPullReader::Event::EndElement) {
        if (name == "row" && inRow) {
          std::stable_sort(row->cells.begin(), row->cells.end(),
                           [](const Cell& a, const Cell& b) { return a.column < b.column; });
          return true;
        }
        if (name == "c" && inCell) {
          inCell = false;
          Cell cell;
          cell.column = column;
          cell.present = !value.isEmpty() || !inlineText.isEmpty() || cellType == "inlineStr";
          if (!CellText(cellType, value, inlineText, &cell, status)) return false;
          row->cells.push_back(std::move(cell));
        } else if (name == "v" && inValue) {
          --inValue;
        } else if (name == "is" && inInline) {
          --inInline;
        } else if (name == "rPh" && phonetic) {
          --phonetic;
        } else if (name == "t" && inT) {
          --inT;
        }
      } else if (ev == XmlPullReader::Event::Text && inCell) {
        if (inValue && value.size() < kMaxCellChars) value += m_xml->Text();
        if (inT && !phonetic && inlineText.size() < kMaxCellChars) inlineText += m_xml->Text();
      }
    }
  }

 private:
  bool CellText(const QByteArray& type, const QByteArray& value, const QByteArray& inlineText, Cell* cell,
                Status* status) {
    if (type == "s") {
      bool ok = false;
      const qint64 index = value.trimmed().toLongLong(&ok);
      if (!ok || index < 0 || index >= m_strings->Count()) {
        *status = Corrupt(m_where, QStringLiteral("cell refers to shared string %1, which does not exist")
                                       .arg(QString::fromUtf8(value.trimmed())));
        return false;
      }
      cell->text = true;
      cell->value = m_strings->At(index);
    } else if (type == "inlineStr") {
      cell->text = true;
      cell->value = Unescape(inlineText);
    } else if (type == "str") {
      cell->text = true;
      cell->value = Unescape(value);
    }
    return true;
  }

  QString m_where;
  std::shared_ptr<const SharedStrings> m_strings;
  std::unique_ptr<ZipPackage> m_zip;
  std::unique_ptr<ZipPartStream> m_stream;
  std::unique_ptr<XmlPullReader> m_xml;
  qint64 m_lastRow = 0;
};

class XlsxCursor final : public TableCursor {
 public:
  XlsxCursor(QString path, QString part, QString where, std::shared_ptr<const SharedStrings> strings)
      : m_path(std::move(path)), m_part(std::move(part)), m_where(std::move(where)), m_strings(strings),
        m_rows(m_where, strings) {}

  Status Open() { return m_rows.Open(m_path, m_part); }

  // A separate pass over the sheet finds its last column and which columns
  // hold text.
  const std::vector<FieldDef>& Fields() override {
    if (m_fieldsKnown || Failed()) return m_fields;
    m_fieldsKnown = true;
    SheetRows scan(m_where, m_strings);
    Status s = scan.Open(m_path, m_part);
    std::vector<bool> textColumns;
    Row row;
    while (s.ok() && scan.Read(&row, &s)) {
      for (const Cell& c : row.cells) {
        if (!c.present) continue;  // formatting only
        if (c.column >= int(textColumns.size())) textColumns.resize(c.column + 1, false);
        if (c.text) textColumns[c.column] = true;
      }
    }
    if (!s.ok()) {
      Fail(s);
      return m_fields;
    }
    for (size_t c = 0; c < textColumns.size(); ++c)
      m_fields.push_back({QStringLiteral("F%1").arg(c + 1), textColumns[c] ? kFieldText : kFieldDouble});
    return m_fields;
  }

  std::optional<QString> StoredText(int ordinal) override {
    if (Failed() || Position() < 0 || m_current.number != m_row + 1) return {};
    const auto it = std::lower_bound(m_current.cells.begin(), m_current.cells.end(), ordinal,
                                     [](const Cell& c, int col) { return c.column < col; });
    if (it == m_current.cells.end() || it->column != ordinal || !it->text) return {};
    return it->value;
  }

 protected:
  // Rows the sheet leaves out (no <row> element) are empty rows in between.
  bool ReadNext() override {
    ++m_row;
    if (!m_havePending && !m_ended) {
      Status s;
      if (m_rows.Read(&m_pending, &s)) {
        m_havePending = true;
      } else {
        m_ended = true;
        if (!s.ok()) return Fail(s);
      }
    }
    if (!m_havePending) return false;
    if (m_pending.number == m_row + 1) {
      m_current = std::move(m_pending);
      m_havePending = false;
    } else {
      m_current.number = 0;  // an empty row before the pending one
      m_current.cells.clear();
    }
    return true;
  }

 private:
  QString m_path;
  QString m_part;
  QString m_where;
  std::shared_ptr<const SharedStrings> m_strings;
  SheetRows m_rows;
  Row m_current;
  Row m_pending;
  bool m_havePending = false;
  bool m_ended = false;
  qint64 m_row = -1;  // 0-based row the cursor stands on
  bool m_fieldsKnown = false;
  std::vector<FieldDef> m_fields;
};

class XlsxWorkbook final : public Database {
 public:
  XlsxWorkbook(const QString& path, std::vector<TableDef> sheets, std::vector<QString> parts,
               std::shared_ptr<const SharedStrings> strings)
      : Database(path), m_parts(std::move(parts)), m_strings(std::move(strings)) {
    m_tables = std::move(sheets);
  }

  Result<std::unique_ptr<TableCursor>> OpenTable(const QString& name) override {
    const QString where = Path() + QStringLiteral(": sheet ") + name;
    const TableDef* def = FindTable(name);
    if (!def) return Status::Error(ErrorKind::NotFound, where + QStringLiteral(": no such sheet"));
    auto cursor = std::make_unique<XlsxCursor>(Path(), m_parts[def - m_tables.data()], where, m_strings);
    if (Status s = cursor->Open(); !s.ok()) return s;
    return std::unique_ptr<TableCursor>(std::move(cursor));
  }

 private:
  std::vector<QString> m_parts;
  std::shared_ptr<const SharedStrings> m_strings;
};

bool TypeIs(const QString& type, const char* suffix) { return type.endsWith(QLatin1String(suffix), Qt::CaseInsensitive); }

}  // namespace

Result<std::unique_ptr<Database>> OpenXlsxWorkbook(const QString& path) {
  auto opened = ZipPackage::Open(path);
  if (!opened) return opened.status();
  ZipPackage& zip = **opened;

  // The package relationships name the workbook part.
  QString workbookPart = QStringLiteral("xl/workbook.xml");
  auto rootRels = ReadRelationships(zip, QString());
  if (!rootRels) return rootRels.status();
  for (const auto& [id, rel] : *rootRels)
    if (TypeIs(rel.type, "/officeDocument")) workbookPart = rel.target;
  if (!zip.Has(workbookPart)) return Corrupt(path, QStringLiteral("no workbook part (not an Excel workbook)"));

  pugi::xml_document workbook;
  if (Status s = ParseSmallXml(zip, workbookPart, &workbook); !s.ok()) return s;
  auto rels = ReadRelationships(zip, workbookPart);
  if (!rels) return rels.status();

  QString sharedStringsPart;
  for (const auto& [id, rel] : *rels)
    if (TypeIs(rel.type, "/sharedStrings")) sharedStringsPart = rel.target;
  auto strings = ReadSharedStrings(zip, sharedStringsPart);
  if (!strings) return strings.status();

  const QDateTime updated = LatestModification({path});
  std::vector<TableDef> sheets;
  std::vector<QString> parts;
  const pugi::xml_node sheetList = Child(Child(workbook, "workbook"), "sheets");
  for (pugi::xml_node s = sheetList.first_child(); s; s = s.next_sibling()) {
    if (std::strcmp(LocalName(s), "sheet") != 0) continue;
    const QString id = QString::fromUtf8(AttributeByLocal(s, "id"));
    // Only worksheets are tables; chart and dialog sheets hold no cells.
    for (const auto& [relId, rel] : *rels) {
      if (relId != id || !TypeIs(rel.type, "/worksheet")) continue;
      if (!zip.Has(rel.target)) return Corrupt(path, QStringLiteral("sheet part %1 is missing").arg(rel.target));
      sheets.push_back({QString::fromUtf8(s.attribute("name").value()), false, updated});
      parts.push_back(rel.target);
    }
  }
  return std::unique_ptr<Database>(
      std::make_unique<XlsxWorkbook>(path, std::move(sheets), std::move(parts), std::move(*strings)));
}

}  // namespace tavik
