// Private to the .xlsx reader: the rows of one sheet part, read one <row>
// at a time while the part inflates.
#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "indexer/tables/xlsx_parts_p.h"

namespace tavik::xlsx {

struct Cell {
  int column = 0;
  bool text = false;     // a text cell (its value is read)
  bool present = false;  // holds any value at all (not only formatting)
  QString value;
};

struct Row {
  qint64 number = 0;        // 1-based, as the sheet numbers it
  std::vector<Cell> cells;  // by column
};

class SheetRows {
 public:
  SheetRows(QString where, std::shared_ptr<const SharedStrings> strings)
      : m_where(std::move(where)), m_strings(std::move(strings)) {}

  // Opens the package a second time, so each walk has its own stream.
  Status Open(const QString& path, const QString& part);

  // The next row; false at the end of the sheet, or with *status set on
  // failure (rows out of order, a bad cell reference, a shared string that
  // does not exist, damaged or oversized XML).
  bool Read(Row* row, Status* status);

 private:
  bool CellText(const QByteArray& type, const QByteArray& value, const QByteArray& inlineText, Cell* cell,
                Status* status);

  QString m_where;
  std::shared_ptr<const SharedStrings> m_strings;
  std::unique_ptr<ZipPackage> m_zip;
  std::unique_ptr<ZipPartStream> m_stream;
  std::unique_ptr<XmlPullReader> m_xml;
  qint64 m_lastRow = 0;
};

}  // namespace tavik::xlsx
