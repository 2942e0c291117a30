// Office XML walked without recursion (first child / next sibling / parent), so a
// part nested a hundred thousand levels deep costs no stack; depth is still capped
// so hostile nesting is reported. Elements are matched by local name: producers
// differ in prefixes, never in the names that carry text.
#include "indexer/convert/office_xml_text.h"

#include <QRegularExpression>
#include <algorithm>
#include <cstring>
#include <pugixml.hpp>
#include <string_view>

#include "indexer/convert/conversion_limits.h"
#include "indexer/convert/zip_archive.h"

namespace tavik {
namespace {

// How the walker treats one element: Descend visits its children; Skip drops its whole subtree,
// text included; Paragraph visits its children and ends with a newline; LineBreak, Tab, Spaces and
// Hyphen each write characters in place of the element and never look inside it.
enum class Action { Descend, Skip, Paragraph, LineBreak, Tab, Spaces, Hyphen };

// Everything up to the first colon is dropped, so "w:t" and a bare "t" both give "t". The view
// points into pugixml's own string, so it is only valid while the document is alive.
std::string_view LocalName(const char* qualified) {
  const char* colon = std::strchr(qualified, ':');
  return colon ? std::string_view(colon + 1) : std::string_view(qualified);
}

// An element is ruled out by its own name alone, whatever its parent, so a skipped element hides
// every descendant, including any w:t inside it.
Action ClassifyWord(std::string_view n) {
  if (n == "p") return Action::Paragraph;
  if (n == "tab") return Action::Tab;
  if (n == "br" || n == "cr") return Action::LineBreak;
  if (n == "noBreakHyphen") return Action::Hyphen;
  // Property blocks (pPr, rPr, sectPr, tblPr ...) hold no text but do hold tab
  // stops named "tab"; the fallback copy of alternate content repeats its choice.
  if (n.size() > 2 && n.substr(n.size() - 2) == "Pr") return Action::Skip;
  if (n == "delText" || n == "instrText" || n == "fldData" || n == "Fallback" || n == "sym")
    return Action::Skip;
  return Action::Descend;
}

// Elements not listed here, such as text:span, office:annotation or text:note-body, are descended
// into, so their paragraphs still count.
Action ClassifyOpenDocument(std::string_view n) {
  if (n == "p" || n == "h") return Action::Paragraph;
  if (n == "tab") return Action::Tab;
  if (n == "line-break") return Action::LineBreak;
  if (n == "s") return Action::Spaces;
  // Note numbers would glue onto the word before them; change tracking holds
  // deleted text; an annotation's author and date are properties.
  if (n == "note-citation" || n == "tracked-changes" || n == "creator" || n == "date" || n == "date-string")
    return Action::Skip;
  return Action::Descend;
}

// Writes into a QString it does not own; it only ever appends to it, so several parts can be
// collected one after another into the same string.
class XmlTextWalker {
 public:
  XmlTextWalker(OfficeXml flavor, QString& out) : m_flavor(flavor), m_out(out) {}

  // False when the nesting limit was passed.
  bool Walk(pugi::xml_node root) {
    pugi::xml_node node = root.first_child();
    int depth = 1;
    while (node) {
      // A childless paragraph such as <w:p/> still reaches Leave below, which is why an empty
      // paragraph yields a lone "\n".
      if (Enter(node) && node.first_child()) {
        // The limit is checked before moving down, so the walk stops with out holding the text
        // gathered so far.
        if (++depth > kMaxXmlDepth) return false;
        node = node.first_child();
        continue;
      }
      Leave(node);
      // Climbs until some ancestor has a next sibling, calling Leave on each ancestor it passes,
      // so every paragraph that closes here writes its newline in the right order.
      while (node && !node.next_sibling()) {
        node = node.parent();
        --depth;
        if (!node || node == root) return true;
        Leave(node);
      }
      node = node.next_sibling();
    }
    return true;
  }

 private:
  // For OpenDocument the qualified name is checked first. Without this, svg:title and svg:desc
  // would be descended into, and their text would be dropped by Text because it lies outside any
  // paragraph.
  Action Classify(pugi::xml_node n) const {
    if (m_flavor == OfficeXml::Wordprocessing) return ClassifyWord(LocalName(n.name()));
    // A drawing's title and description (its alternative text) stand on lines of their own.
    const std::string_view qualified = n.name();
    if (qualified == "svg:title" || qualified == "svg:desc") return Action::Paragraph;
    return ClassifyOpenDocument(LocalName(n.name()));
  }

  // True when the walk goes into the node's children.
  bool Enter(pugi::xml_node node) {
    // Text nodes have no children, so they are handled here and never descended into.
    if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
      Text(node);
      return false;
    }
    // Comments, processing instructions and declarations give no text.
    if (node.type() != pugi::node_element) return false;
    switch (Classify(node)) {
      case Action::Descend:
        return true;
      case Action::Skip:
        return false;
      case Action::Paragraph:
        // Example: with out at "before", the text box's inner paragraph first adds "\n", then
        // "box", its own "\n", then "after" and the outer "\n", giving "before\nbox\nafter\n".
        if (!m_out.isEmpty() && !m_out.endsWith(u'\n')) Append(u"\n");  // a paragraph inside a paragraph
        // Counts the paragraphs now open; Text uses it to decide whether OpenDocument text is
        // kept.
        ++m_paragraphDepth;
        return true;
      case Action::LineBreak:
        Append(u"\n");
        return false;
      case Action::Tab:
        Append(u"\t");
        return false;
      case Action::Hyphen:
        Append(u"-");
        return false;
      case Action::Spaces: {
        // The attribute is looked up by the qualified name "text:c". A missing attribute gives 1,
        // 0 or a negative count becomes 1, and 500 becomes 100.
        const int count = qBound(1, node.attribute("text:c").as_int(1), 100);
        Append(QString(count, u' '));
        return false;
      }
    }
    return false;
  }

  // Called on the way out of every node, text and skipped elements included; only paragraphs act
  // on it.
  void Leave(pugi::xml_node node) {
    if (node.type() != pugi::node_element || Classify(node) != Action::Paragraph) return;
    --m_paragraphDepth;
    Append(u"\n");
  }

  // For WordprocessingML only the parent's name decides whether text is kept; the paragraph depth
  // is not consulted.
  void Text(pugi::xml_node node) {
    if (m_flavor == OfficeXml::Wordprocessing) {
      // Text lives in w:t (and a:t / m:t of drawings and equations) only.
      if (LocalName(node.parent().name()) == "t") Append(QString::fromUtf8(node.value()));
      return;
    }
    // OpenDocument text outside every paragraph and heading, such as font names in
    // font-face-decls, is dropped.
    if (m_paragraphDepth <= 0) return;
    // OpenDocument collapses white space; explicit spaces come as <text:s>.
    const QString raw = QString::fromUtf8(node.value());
    QString text;
    text.reserve(raw.size());
    for (QChar c : raw) {
      if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r') {
        // Looks back at the last character written so far, in this piece or in out, and treats an
        // empty output as a line start. So leading white space disappears, and "a  \n  b" becomes
        // "a b".
        const QChar last = !text.isEmpty() ? text.back() : (!m_out.isEmpty() ? m_out.back() : QChar(u'\n'));
        if (last != u' ' && last != u'\n' && last != u'\t') text += u' ';
      } else {
        text += c;
      }
    }
    Append(text);
  }

  // A piece that would pass kMaxDocumentChars is dropped whole, while a later, shorter piece may
  // still fit.
  void Append(QStringView text) {
    if (m_out.size() + text.size() <= kMaxDocumentChars) m_out += text;
  }

  OfficeXml m_flavor;
  QString& m_out;
  int m_paragraphDepth = 0;
};

// Searches the descendants depth first and returns the first element whose local name matches, or
// an empty node.
pugi::xml_node FindElement(pugi::xml_node root, const char* localName) {
  return root.find_node([localName](pugi::xml_node n) {
    return n.type() == pugi::node_element && LocalName(n.name()) == localName;
  });
}

// The main part that _rels/.rels names, or the usual name.
QString MainDocumentPart(ZipArchive& zip) {
  // If _rels/.rels is unreadable or malformed, the usual name is used.
  Result<QByteArray> rels = zip.Read(QStringLiteral("_rels/.rels"), kMaxXmlPartBytes);
  if (rels) {
    pugi::xml_document doc;
    if (doc.load_buffer(rels->constData(), size_t(rels->size()))) {
      for (pugi::xml_node r : doc.document_element().children()) {
        const std::string_view type = r.attribute("Type").value();
        // The match is on the 15-character suffix "/officeDocument", so the namespace URI in front
        // of it does not matter.
        if (type.size() >= 15 && type.substr(type.size() - 15) == "/officeDocument") {
          QString target = QString::fromUtf8(r.attribute("Target").value());
          while (target.startsWith(u'/')) target.remove(0, 1);
          if (!target.isEmpty()) return target;
        }
      }
    }
  }
  return QStringLiteral("word/document.xml");
}

Status AppendPart(ZipArchive& zip, const QString& part, OfficeXml flavor, QString& out,
                  const char* subtree = nullptr) {
  // The part is read up to kMaxXmlPartBytes.
  Result<QByteArray> xml = zip.Read(part, kMaxXmlPartBytes);
  if (!xml) return xml.status();
  return AppendOfficeXmlText(*xml, flavor, out, zip.path() + QStringLiteral(": ") + part, subtree);
}

}  // namespace

Status AppendOfficeXmlText(QByteArrayView xml, OfficeXml flavor, QString& out, const QString& where,
                           const char* subtree) {
  pugi::xml_document doc;
  // parse_ws_pcdata keeps whitespace-only text nodes, which would otherwise vanish, such as a
  // preserved " " in a w:t. The encoding is fixed to UTF-8, whatever the XML declaration says.
  const pugi::xml_parse_result parsed = doc.load_buffer(
      xml.data(), size_t(xml.size()), pugi::parse_default | pugi::parse_ws_pcdata, pugi::encoding_utf8);
  if (!parsed)
    return Status::Error(ErrorKind::Corrupt, where + QStringLiteral(": malformed XML at byte %1 (%2)")
                                                         .arg(parsed.offset)
                                                         .arg(QString::fromUtf8(parsed.description())));
  // A missing subtree is not an error: nothing is appended.
  pugi::xml_node root = subtree ? FindElement(doc, subtree) : pugi::xml_node(doc);
  if (!root) return Status::Ok();
  if (!XmlTextWalker(flavor, out).Walk(root))
    return Status::Error(ErrorKind::Corrupt,
                         where + QStringLiteral(": XML nested deeper than %1").arg(kMaxXmlDepth));
  return Status::Ok();
}

Result<QString> DocxToText(const QString& path) {
  Result<ZipArchive> zip = ZipArchive::Open(path);
  if (!zip) return zip.status();
  const QString main = MainDocumentPart(*zip);
  if (!zip->Contains(main))
    return Status::Error(ErrorKind::Corrupt,
                         path + QStringLiteral(": not a Word document (no ") + main + u')');
  QString text;
  if (Status s = AppendPart(*zip, main, OfficeXml::Wordprocessing, text); !s.ok()) return s;

  // Keeps the main part's folder with its trailing slash, so "word/document.xml" gives "word/". A
  // main part with no slash gives "", so every entry is a candidate.
  const QString dir = main.left(main.lastIndexOf(u'/') + 1);
  const QRegularExpression notes(QStringLiteral("^(footnotes|endnotes|comments)\\.xml$"));
  const QRegularExpression margins(QStringLiteral("^(header|footer)\\d*\\.xml$"));
  QStringList noteParts, marginParts;
  for (const QString& name : zip->Names()) {
    if (!name.startsWith(dir)) continue;
    // The patterns are anchored to the leaf, so a file in a subfolder such as
    // "word/sub/header1.xml" is never matched.
    const QString leaf = name.mid(dir.size());
    if (notes.match(leaf).hasMatch())
      noteParts << name;
    else if (margins.match(leaf).hasMatch())
      marginParts << name;
  }
  // Footnotes come first, then endnotes, then comments. Each of the three ranks can match at most
  // one name, so the order is fixed.
  std::sort(noteParts.begin(), noteParts.end(), [](const QString& a, const QString& b) {
    auto rank = [](const QString& s) {
      return s.contains(u"footnotes") ? 0 : s.contains(u"endnotes") ? 1 : 2;
    };
    return rank(a) < rank(b);
  });
  // The sort is by plain string order: footer1, footer2, header1, and header10 before header2.
  marginParts.sort();
  int taken = 0;
  for (const QString& part : noteParts + marginParts) {
    // Parts that fail still count toward kMaxSideParts.
    if (++taken > kMaxSideParts) break;
    QString side;
    // A damaged header or note must not cost the body: it is left out.
    if (AppendPart(*zip, part, OfficeXml::Wordprocessing, side).ok() && !side.trimmed().isEmpty()) {
      if (!text.isEmpty() && !text.endsWith(u'\n')) text += u'\n';
      // Like Append, a side part that would pass kMaxDocumentChars is left out whole.
      if (text.size() + side.size() <= kMaxDocumentChars) text += side;
    }
  }
  return text;
}

Result<QString> OdtToText(const QString& path) {
  Result<ZipArchive> zip = ZipArchive::Open(path);
  if (!zip) return zip.status();
  if (!zip->Contains(QStringLiteral("content.xml")))
    return Status::Error(ErrorKind::Corrupt,
                         path + QStringLiteral(": not an OpenDocument file (no content.xml)"));
  QString text;
  if (Status s = AppendPart(*zip, QStringLiteral("content.xml"), OfficeXml::OpenDocument, text); !s.ok())
    return s;
  QString margins;
  // styles.xml is optional. Only its master-styles element is read, and a failure there costs only
  // the headers and footers.
  if (zip->Contains(QStringLiteral("styles.xml")) &&
      AppendPart(*zip, QStringLiteral("styles.xml"), OfficeXml::OpenDocument, margins, "master-styles")
          .ok() &&
      !margins.trimmed().isEmpty()) {
    if (!text.isEmpty() && !text.endsWith(u'\n')) text += u'\n';
    if (text.size() + margins.size() <= kMaxDocumentChars) text += margins;
  }
  return text;
}

}  // namespace tavik
