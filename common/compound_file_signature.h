// The eight bytes every compound-file (OLE2) container starts with: Word
// 97-2003 documents and Excel 97-2003 workbooks. The document converter and the
// workbook reader recognise the container by the same test.
#pragma once

#include <QByteArrayView>

namespace tavik {

inline constexpr char kCompoundFileSignature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
inline constexpr qsizetype kCompoundFileSignatureSize = 8;

// True when `head` starts with the whole signature.
inline bool HasCompoundFileSignature(QByteArrayView head) {
  return head.startsWith(QByteArrayView(kCompoundFileSignature, kCompoundFileSignatureSize));
}

}  // namespace tavik
