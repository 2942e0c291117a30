// Viewing a result: which location a result node stands for, the file a rich
// text box loads for a file result (through the conversion service), and the
// text of one field of one row for a table result (the search's field lookup). The window does the showing
// and the yielding between these steps; the state they share is ViewState.
#pragma once

#include <QString>
#include <functional>

#include "common/ports.h"
#include "common/result.h"
#include "results/record_view.h"
#include "results/result_tree.h"

namespace tavik {

class ConversionService;
class WordIndex;

// The main window's viewing state.
//
// viewing:       set while a view runs; a second request meanwhile is ignored.
// abortView:     cleared when a view (and its highlighting) starts, set by every
//                tick of the abort timer and by "Abort View"; highlighting stops
//                at its next search once it is set.
// recordText:    the plain text of the shown table field; "" while a file is shown.
// recordContext: where that field is and the row it belongs to.
// viewedQuery / viewedQueryIndex / viewedPath: what is on show, so that a second
//                double-click on the same file of the same query does nothing.
// findPosition:  where the viewer's "Find Next" searches from (0 = the start).
struct ViewState {
  bool viewing = false;
  bool abortView = false;
  QString recordText;
  RecordContext recordContext;
  QString viewedQuery;
  int viewedQueryIndex = -1;
  QString viewedPath;
  qsizetype findPosition = 0;
};

// What a result node stands for.
struct ViewTarget {
  enum Kind {
    Nothing,       // a query node, the root, or a location/source that is gone
    TableRecord,   // one field of one row of a database table
    File,          // a whole file
    AlreadyShown,  // the same file of the same query is on show
    Unreadable,    // a source of a shared index not on this workstation, or one this user may not read
  };
  Kind kind = Nothing;
  ResultPosition at;
  QString path;   // the source's path (for a table: its database file or directory)
  QString table;  // the source's table name
  qint64 field = 0;
  qint64 record = 0;
};

// Resolves the selected node: its location through FindResultLocation, the
// location's source in the word index's in-memory source list.
ViewTarget ResolveViewTarget(const ResultTree& tree, const WordIndex& wordIndex, const NodeRef& node,
                             const ViewState& state);

// The file a rich text box loads for a file result, and how to read it.
struct PreparedFile {
  QString path;       // "" when nothing can be shown
  bool html = false;  // an HTML page (a rendered view or an HTML source), else plain text
  bool ok() const { return !path.isEmpty(); }
};

// tempDir + "hgyet6454gfheyr8.rtf", overwritten by every view: a copy of the file
// for ".htm", ".html", ".txt" and ".lnk" files (decompressed when their names go on
// with ".gz") or when the conversion service is not running; otherwise the
// service's formatted view of the document. Empty when the document cannot be
// opened or its view not written.
PreparedFile PrepareResultFile(const QString& sourcePath, ConversionService& converter,
                               const QString& tempDir);

// The text of a prepared file for the box: HTML decoded by its declared charset,
// plain text by the plain-text rule. Fails for a file that cannot be read or that
// holds binary data.
Result<QString> ReadPreparedFile(const PreparedFile& file);

// The record text of a table result is the search's GetFieldText
// (search/field_text.h); a window may replace it, for tests.
using RecordFetch =
    std::function<QString(const QString& path, const QString& table, qint64 field, qint64 record)>;
// The whole row of a table result is the search's GetRecordFields.
using RowFetch =
    std::function<std::vector<RecordField>(const QString& path, const QString& table, qint64 record)>;

// Line widths of the wrapped record text.
inline constexpr int kResultsLineWidth = 65;
inline constexpr int kViewerLineWidth = 120;
inline constexpr int kPrintLineWidth = 72;
inline const QString kViewLineSeparator = QStringLiteral("\r\n");

}  // namespace tavik
