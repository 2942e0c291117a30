// One XML part of a .docx or .odt, read straight from the input: the first byte
// picks the flavour and whether only a subtree is read (as styles.xml is), the
// rest is the part.
#include <cstddef>
#include <cstdint>

#include "indexer/convert/office_xml_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  const QByteArrayView xml(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
  const auto flavor = (mode & 1) ? tavik::OfficeXml::OpenDocument : tavik::OfficeXml::Wordprocessing;
  const char* subtree = (mode & 2) ? "master-styles" : nullptr;
  QString out;
  (void)tavik::AppendOfficeXmlText(xml, flavor, out, QStringLiteral("fuzz.xml"), subtree);
  return 0;
}
