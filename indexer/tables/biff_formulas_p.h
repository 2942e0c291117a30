// Private to the .xls reader: the text values of a workbook's formula cells.
// The reading library gives no value for a formula cell, but the workbook
// keeps each formula's last computed value beside it: a FORMULA record holds a
// number, truth value or error in itself and marks a text result, whose
// characters follow in the STRING record after it.
#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <vector>

namespace tavik {

struct FormulaSheet {
  // The sheet's name as its BOUNDSHEET record gives it; empty for the one
  // sheet of a workbook older than BIFF5, which has no such record.
  QString name;
  // Text results by FormulaCellKey(row, column), both 0-based.
  QHash<quint64, QString> texts;
};

inline quint64 FormulaCellKey(quint32 row, quint32 column) { return (quint64(row) << 32) | column; }

// The text results of every worksheet in the workbook stream, in sheet order.
// Whatever cannot be read (a record cut short, a sheet whose offset leads
// nowhere) is passed over: these values only add to what the library reads.
std::vector<FormulaSheet> ReadFormulaTexts(QByteArrayView stream);

}  // namespace tavik
