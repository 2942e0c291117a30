// Legacy .doc through external converters; their output is UTF-8 text.
#include "indexer/convert/word_binary_text.h"

#include <QFileInfo>

#include "indexer/convert/child_process.h"
#include "indexer/convert/conversion_limits.h"
#include "indexer/convert/text_decoding.h"
#include "indexer/convert/text_file.h"

namespace tavik {

Result<QString> WordBinaryToText(const QString& path) {
  // Only the signature's bytes are read, so a large file is not loaded just to be checked.
  Result<QByteArray> head = ReadFileHead(path, kCompoundFileSignatureSize);
  if (!head) return head.status();
  if (!HasCompoundFileSignature(*head))
    return Status::Error(ErrorKind::Corrupt, path + QStringLiteral(": not a Word 97-2003 document"));
  const ChildFileArgument argument(path);
  const QString& file = argument.path();
  // The converters get argument.path() rather than path, and an empty one means no tool can be run
  // on the file.
  if (file.isEmpty())
    return Status::Error(ErrorKind::IoError, path + QStringLiteral(": cannot be handed to a converter"));
  const ToolLimits limits{kToolTimeoutMs, kMaxToolOutputBytes};
  const QString antiword = FindProgram(QStringLiteral("antiword"));
  const QString catdoc = FindProgram(QStringLiteral("catdoc"));
  if (antiword.isEmpty() && catdoc.isEmpty())
    return Status::Error(ErrorKind::Unsupported,
                         path + QStringLiteral(": no .doc reader installed (antiword, catdoc)"));
  // last holds the failure of the later tool tried, so when both fail the error reported is
  // catdoc's.
  Status last;
  if (!antiword.isEmpty()) {
    Result<QByteArray> out = RunTool(
        antiword,
        {QStringLiteral("-m"), QStringLiteral("UTF-8.txt"), QStringLiteral("-w"), QStringLiteral("0"), file},
        limits);
    // The tool's output is taken as UTF-8 directly, without the plain-text rule's Windows-1252
    // fallback, and its CR and CR LF line ends become "\n".
    if (out) return NormalizeLineEnds(QString::fromUtf8(*out));
    last = out.status();
  }
  if (!catdoc.isEmpty()) {
    Result<QByteArray> out =
        RunTool(catdoc, {QStringLiteral("-d"), QStringLiteral("utf-8"), QStringLiteral("-w"), file}, limits);
    if (out) return NormalizeLineEnds(QString::fromUtf8(*out));
    last = out.status();
  }
  // The failing tool's error kind is kept, and its message is prefixed with the document's path.
  return Status::Error(last.kind(), path + QStringLiteral(": ") + last.message());
}

}  // namespace tavik
