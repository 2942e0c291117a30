// The XML of a workbook without the zip in the way: the input holds three parts
// (workbook.xml, sharedStrings.xml, sheet1.xml; see SplitParts) that go into a
// stored zip with fixed relationships, so the fuzzer's changes reach the
// workbook's sheet list, the shared strings and the rows as they are.
#include <cstddef>
#include <cstdint>

#include "fuzz/harness_support.h"
#include "indexer/tables/table_reader.h"

namespace {

constexpr char kContentTypes[] =
    R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="xml" ContentType="application/xml"/><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/></Types>)";
constexpr char kRootRels[] =
    R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)";
constexpr char kWorkbookRels[] =
    R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/></Relationships>)";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto parts = tavik::fuzz::SplitParts(data, size, 3);
  const QByteArray zip = tavik::fuzz::StoredZip({{"[Content_Types].xml", kContentTypes},
                                                 {"_rels/.rels", kRootRels},
                                                 {"xl/_rels/workbook.xml.rels", kWorkbookRels},
                                                 {"xl/workbook.xml", parts[0]},
                                                 {"xl/sharedStrings.xml", parts[1]},
                                                 {"xl/worksheets/sheet1.xml", parts[2]}});
  const QString path = tavik::fuzz::WriteScratch(QStringLiteral("parts.xlsx"), zip);
  tavik::fuzz::WalkTables(path, QString::fromLatin1(tavik::kExcelConnect));
  return 0;
}
