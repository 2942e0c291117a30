// The small parts and the shared strings of an .xlsx package.
#include <QDir>
#include <cstring>

#include "indexer/tables/xlsx_parts_p.h"

namespace tavik::xlsx {

// Text escapes the format uses for characters XML cannot carry: _xHHHH_.
QString Unescape(const QByteArray& utf8) {
  QString s = QString::fromUtf8(utf8);
  // A string with no "_x" in it has no escapes, so it is returned as it is, without the
  // per-character copy.
  if (!s.contains(QLatin1String("_x"))) return s;
  QString out;
  out.reserve(s.size());
  for (qsizetype i = 0; i < s.size(); ++i) {
    // An escape is seven characters long, so i + 6 must still lie inside the string. In
    // "line_x000D_break" the underscore at index 4 matches, because index 5 is x and index 10 is
    // the closing underscore.
    if (s[i] == u'_' && i + 6 < s.size() && s[i + 1] == u'x' && s[i + 6] == u'_') {
      bool ok = false;
      // The four characters in between are read as hex. When they are not hex, ok stays false and
      // the underscore is copied below as plain text.
      const ushort code = s.mid(i + 2, 4).toUShort(&ok, 16);
      if (ok) {
        out += QChar(code);
        // Stepping six places here, plus the loop's own step, moves past all seven characters of
        // the escape.
        i += 6;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

// Parses a small part and refuses nesting deeper than kMaxDepth (walked
// without recursion).
Status ParseSmallXml(ZipPackage& zip, const QString& part, pugi::xml_document* doc) {
  // The read is capped at kMaxSmallPart, so a part that inflates past that bound fails here before
  // pugixml sees any of it.
  auto bytes = zip.Read(part, kMaxSmallPart);
  if (!bytes) return bytes.status();
  const pugi::xml_parse_result r = doc->load_buffer(bytes->constData(), bytes->size(), pugi::parse_default);
  if (!r)
    return CorruptStatus(
        zip.Path(),
        QStringLiteral("part %1 is not well-formed XML (%2)").arg(part, QString::fromUtf8(r.description())));
  // depth counts levels below the top element. Going down to a child increments it, and climbing
  // back through parents decrements it.
  int depth = 0;
  pugi::xml_node n = doc->first_child();
  while (n) {
    if (n.first_child()) {
      n = n.first_child();
      if (++depth > kMaxDepth)
        return CorruptStatus(
            zip.Path(), QStringLiteral("part %1 is nested deeper than %2 levels").arg(part).arg(kMaxDepth));
      continue;
    }
    // A node with no child climbs until some ancestor has a next sibling. The document node has
    // none and its parent is null, which ends the walk.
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
  // The last colon is used, so "r:id" gives "id", and a name without a prefix is returned whole.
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
    if (std::strcmp(colon ? colon + 1 : name, local) == 0 && (colon || std::strcmp(local, "id") != 0))
      return a.value();
  }
  // An absent attribute gives an empty string rather than null, so callers can pass the result
  // straight to fromUtf8.
  return "";
}

namespace {

// A relationship target resolved against the folder of the part that owns
// it; absolute targets start from the package root.
QString ResolveTarget(const QString& ownerPart, const QString& target) {
  // A leading slash is dropped and the rest is cleaned, so "/xl/worksheets/sheet1.xml" becomes
  // "xl/worksheets/sheet1.xml".
  if (target.startsWith(u'/')) return QDir::cleanPath(target.mid(1));
  const qsizetype slash = ownerPart.lastIndexOf(u'/');
  const QString folder = slash < 0 ? QString() : ownerPart.left(slash + 1);
  // For owner "xl/workbook.xml" and target "sharedStrings.xml" the folder is "xl/", giving
  // "xl/sharedStrings.xml". cleanPath also folds ".." steps. An owner without a slash has an empty
  // folder.
  return QDir::cleanPath(folder + target);
}

}  // namespace

Result<std::vector<std::pair<QString, Relationship>>> ReadRelationships(ZipPackage& zip,
                                                                        const QString& owner) {
  const qsizetype slash = owner.lastIndexOf(u'/');
  // The relationships of a part sit in a _rels folder beside it. "xl/workbook.xml" gives
  // "xl/_rels/workbook.xml.rels", and the empty owner gives "_rels/.rels", the package's own
  // relationships.
  const QString relsPart = (slash < 0 ? QString() : owner.left(slash + 1)) + QStringLiteral("_rels/") +
                           owner.mid(slash + 1) + QStringLiteral(".rels");
  std::vector<std::pair<QString, Relationship>> out;
  // A missing relationships part is not an error: the owner simply has no relationships.
  if (!zip.Has(relsPart)) return out;
  pugi::xml_document doc;
  if (Status s = ParseSmallXml(zip, relsPart, &doc); !s.ok()) return s;
  for (pugi::xml_node r = Child(doc, "Relationships").first_child(); r; r = r.next_sibling()) {
    if (std::strcmp(LocalName(r), "Relationship") != 0) continue;
    // The TargetMode value is compared without regard to case, and any entry marked External is
    // skipped.
    if (QString::fromUtf8(r.attribute("TargetMode").value())
            .compare(QLatin1String("External"), Qt::CaseInsensitive) == 0)
      continue;
    out.push_back({QString::fromUtf8(r.attribute("Id").value()),
                   {QString::fromUtf8(r.attribute("Type").value()),
                    ResolveTarget(owner, QString::fromUtf8(r.attribute("Target").value()))}});
  }
  return out;
}

std::unique_ptr<XmlPullReader> PullReader(ZipPartStream* stream) {
  // The lambdas hold only the raw stream pointer, so the stream must outlive the returned reader.
  return std::make_unique<XmlPullReader>([stream](char* buf, qint64 max) { return stream->Read(buf, max); },
                                         [stream] { return stream->Error(); }, kMaxDepth);
}

Result<std::shared_ptr<const SharedStrings>> ReadSharedStrings(ZipPackage& zip, const QString& part) {
  auto strings = std::make_shared<SharedStrings>();
  // The leading 0 makes Count() zero when there are no shared strings, and it gives the first
  // string its start.
  strings->starts.push_back(0);
  if (part.isEmpty() || !zip.Has(part)) return std::shared_ptr<const SharedStrings>(strings);
  // stream is declared before xml, so it is destroyed after the reader that reads from it.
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
    if (ev == XmlPullReader::Event::Error)
      return CorruptStatus(zip.Path(), QStringLiteral("shared strings: ") + xml->Error());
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
        // Each closing si adds one end offset. Items "alpha" and "beta" give text "alphabeta" and
        // starts {0, 5, 9}. Unescape runs on the joined runs, so an escape split across runs is
        // still decoded.
        strings->starts.push_back(strings->text.size());
      } else if (name == "rPh" && phonetic > 0) {
        --phonetic;
      } else if (name == "t" && inT > 0) {
        --inT;
      }
    } else if (ev == XmlPullReader::Event::Text && inItem && inT > 0 && phonetic == 0) {
      // The cap is checked before appending, so an item can pass kMaxCellChars by at most one text
      // chunk.
      if (item.size() < kMaxCellChars) item += xml->Text();
    }
  }
  return std::shared_ptr<const SharedStrings>(strings);
}

}  // namespace tavik::xlsx
