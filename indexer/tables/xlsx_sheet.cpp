// Reading the rows of a sheet part: cell references, cell types and the
// order of rows, each checked as it streams past.
#include <algorithm>

#include "indexer/tables/xlsx_sheet_p.h"

namespace tavik::xlsx {

namespace {

// "BC12" -> column 54 (0-based) and row 12; false for a malformed reference.
bool ParseCellRef(QByteArrayView ref, int* column, qint64* row) {
  qsizetype i = 0;
  int col = 0;
  // Letters are read without regard to case: & 0x1F maps both A and a to 1, and both Z and z to
  // 26.
  while (i < ref.size() && ((ref[i] >= 'A' && ref[i] <= 'Z') || (ref[i] >= 'a' && ref[i] <= 'z'))) {
    col = col * 26 + ((ref[i] & 0x1F));
    // Checking inside the loop keeps a long run of letters from overflowing col. "XFD" gives
    // 16384, which is column 16383; "XFE" gives 16385 and fails.
    if (col > kMaxColumns) return false;
    ++i;
  }
  // A reference with no leading letters, such as "1A", is malformed.
  if (i == 0) return false;
  *column = col - 1;
  *row = 0;
  // Letters alone leave the row at 0. Digits that do not form a whole number, as in "12x", fail.
  if (i < ref.size()) {
    bool ok = false;
    *row = ref.sliced(i).toLongLong(&ok);
    if (!ok) return false;
  }
  return true;
}

}  // namespace

Status SheetRows::Open(const QString& path, const QString& part) {
  // Each SheetRows opens its own package and stream, so the Fields() scan and the row cursor read
  // the sheet independently.
  auto zip = ZipPackage::Open(path);
  if (!zip) return zip.status();
  m_zip = std::move(*zip);
  auto stream = m_zip->OpenStream(part, kMaxSheetPart);
  if (!stream) return stream.status();
  m_stream = std::move(*stream);
  // m_stream is a member, so it stays alive as long as the pull reader built on it.
  m_xml = PullReader(m_stream.get());
  return Status::Ok();
}

bool SheetRows::Read(Row* row, Status* status) {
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
      *status = CorruptStatus(m_where, m_xml->Error());
      return false;
    }
    if (ev == XmlPullReader::Event::End) {
      if (inRow)
        *status = CorruptStatus(m_where, QStringLiteral("the sheet ends inside row %1").arg(row->number));
      return false;
    }
    const QByteArrayView name = m_xml->LocalName();
    if (ev == XmlPullReader::Event::StartElement) {
      if (name == "row") {
        // A row inside a cell would restart the column count under that cell.
        if (inRow) {
          *status = CorruptStatus(m_where, QStringLiteral("a row inside row %1").arg(row->number));
          return false;
        }
        inRow = true;
        // A row without r follows the last row, which is how the unnumbered last row in the tests
        // becomes row 5.
        qint64 n = m_lastRow + 1;
        if (auto r = m_xml->Attribute("r")) {
          bool ok = false;
          n = r->toLongLong(&ok);
          // An unreadable number becomes -1, which then fails the range check below.
          if (!ok) n = -1;
        }
        // Because m_lastRow persists across calls, n <= m_lastRow rejects both repeated and
        // descending rows, for example row 2 after row 5.
        if (n <= m_lastRow || n > kMaxRows) {
          *status = CorruptStatus(m_where, QStringLiteral("row number %1 out of order or range").arg(n));
          return false;
        }
        row->number = m_lastRow = n;
        // Each row restarts its column count, so a first cell without r lands in column 0.
        column = -1;
      } else if (inRow && name == "c") {
        inCell = true;
        cellType = m_xml->Attribute("t").value_or(QByteArray());
        value.clear();
        inlineText.clear();
        // A cell without r takes the column after the previous cell.
        int c = column + 1;
        if (auto ref = m_xml->Attribute("r")) {
          qint64 refRow = 0;
          if (!ParseCellRef(*ref, &c, &refRow)) {
            *status = CorruptStatus(m_where,
                                    QStringLiteral("bad cell reference \"%1\"").arg(QString::fromUtf8(*ref)));
            return false;
          }
        }
        // Cells without r count upward without ParseCellRef's check, so the column bound is tested
        // here as well.
        if (c >= kMaxColumns) {
          *status = CorruptStatus(m_where, QStringLiteral("a cell beyond the last column"));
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
        // The stable sort keeps document order among cells with equal columns. The sorted order is
        // what lets StoredText find a column by binary search.
        std::stable_sort(row->cells.begin(), row->cells.end(),
                         [](const Cell& a, const Cell& b) { return a.column < b.column; });
        return true;
      }
      if (name == "c" && inCell) {
        inCell = false;
        // Cells that repeat a column would otherwise gather without bound in one row.
        if (row->cells.size() >= size_t(kMaxColumns)) {
          *status = CorruptStatus(
              m_where, QStringLiteral("row %1 has more cells than a sheet has columns").arg(row->number));
          return false;
        }
        Cell cell;
        cell.column = column;
        // A cell with only a style, such as E4 in the tests, has no value or text and is marked
        // not present.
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
      // Phonetic runs are dropped only from inline text. Both buffers are capped the same way as
      // shared strings.
      if (inT && !phonetic && inlineText.size() < kMaxCellChars) inlineText += m_xml->Text();
    }
  }
}

bool SheetRows::CellText(const QByteArray& type, const QByteArray& value, const QByteArray& inlineText,
                         Cell* cell, Status* status) {
  if (type == "s") {
    bool ok = false;
    // The index is trimmed before parsing. With three shared strings, index 7 fails, and so does a
    // negative index.
    const qint64 index = value.trimmed().toLongLong(&ok);
    if (!ok || index < 0 || index >= m_strings->Count()) {
      *status = CorruptStatus(m_where, QStringLiteral("cell refers to shared string %1, which does not exist")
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

}  // namespace tavik::xlsx
