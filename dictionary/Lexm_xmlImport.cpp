#include "dictionary/Lexm_xmlImport.h"

#include "core/Lexm_files.h"
#include "core/Lexm_globals.h"
#include "core/Lexm_lineBreaks.h"
#include "core/Lexm_log.h"
#include "core/Lexm_resText.h"
#include "core/Lexm_sortedLists.h"
#include "dictionary/Lexm_userDict.h"

#include <QFile>
#include <QStringConverter>
#include <QXmlStreamReader>

#include <optional>

#include <algorithm>
#include <limits>

namespace {

// No entity may expand to anything. A document that declares one is refused at its document
// type, but the parser has by then already expanded the parameter entities referenced inside
// it: with this limit the first such reference that would bring text ends the parse.
constexpr int entityExpansionLimit = 0;

// The exchange file is four levels deep: the root, Content, String, Source or Dest. An element
// below that is refused as it opens, so the parser's stack of open tags stays that short,
// whatever a document nests (millions of unclosed elements took a gigabyte).
constexpr int maxDepth = 4;

// The longest start tag read, in code units. The format's tags carry two short attributes; the
// parser checks every attribute of a tag against each earlier one once the tag is complete, so
// tens of thousands of them on one element took seconds before a single token came back.
constexpr qsizetype maxStartTagUnits = 4096;

// The value of the attribute named exactly name (prefix and case included), empty when there
// is none. The reader refuses a repeated attribute, so there is never a second one.
QStringView xmlAttr(const QXmlStreamAttributes &attrs, QLatin1StringView name) {
  for (const QXmlStreamAttribute &a : attrs)
    if (a.qualifiedName() == name)
      return a.value();
  return {};
}

// The "List" attribute as a table index, -1 when it is not a decimal integer.
int listOf(const QXmlStreamAttributes &attrs) {
  bool ok = false;
  const int v = xmlAttr(attrs, QLatin1StringView("List")).toInt(&ok, 10);
  return ok ? v : -1;
}

// The document's code units as the parser will see their markup: it takes the encoding from a
// byte-order mark or the pattern of the first "<" (UTF-16 and UTF-32, either order), else
// reads bytes, whose markup characters are ASCII in every 8-bit encoding it knows.
class tXmlUnits {
public:
  explicit tXmlUnits(QByteArrayView bytes) : bytes(bytes) {
    const std::optional<QStringConverter::Encoding> enc = QStringConverter::encodingForData(bytes, u'<');
    if (enc == QStringConverter::Utf16LE || enc == QStringConverter::Utf16BE)
      width = 2;
    else if (enc == QStringConverter::Utf32LE || enc == QStringConverter::Utf32BE)
      width = 4;
    bigEndian = enc == QStringConverter::Utf16BE || enc == QStringConverter::Utf32BE;
    count = bytes.size() / width;
  }
  qsizetype size() const { return count; }
  char32_t operator[](qsizetype i) const {
    const auto *p = reinterpret_cast<const uchar *>(bytes.data()) + i * width;
    char32_t u = 0;
    for (int k = 0; k < width; ++k)
      u |= char32_t(p[bigEndian ? width - 1 - k : k]) << (8 * k);
    return u;
  }
  // Whether the units from i on spell the ASCII text s.
  bool startsWith(qsizetype i, const char *s) const {
    for (; *s; ++s, ++i)
      if (i >= count || (*this)[i] != char32_t(uchar(*s)))
        return false;
    return true;
  }
  // The first i >= from where s starts, count when there is none.
  qsizetype find(qsizetype from, const char *s) const {
    for (qsizetype i = from; i < count; ++i)
      if ((*this)[i] == char32_t(uchar(*s)) && startsWith(i, s))
        return i;
    return count;
  }

private:
  QByteArrayView bytes;
  int width = 1;
  bool bigEndian = false;
  qsizetype count = 0;
};

// The line (from 1) of the first start tag longer than maxStartTagUnits, 0 when there is none.
// Found before the parser sees the document: the cost comes when the tag is complete. Comments,
// CDATA sections and processing instructions may hold a "<" that opens no tag; an attribute
// value may hold a ">" that closes none. A "<" inside a tag ends the search of that tag: the
// parser stops there with its own error before the tag could be complete.
qint64 overlongStartTagLine(QByteArrayView bytes) {
  const tXmlUnits u(bytes);
  const qsizetype n = u.size();
  // Lines as the parser counts them: LF, CR LF and a lone CR each end one.
  auto endsLine = [&u, n](qsizetype k) {
    return u[k] == U'\n' || (u[k] == U'\r' && (k + 1 >= n || u[k + 1] != U'\n'));
  };
  qint64 line = 1;
  for (qsizetype i = 0; i < n; ++i) {
    const char32_t c = u[i];
    if (endsLine(i)) {
      ++line;
      continue;
    }
    if (c != U'<')
      continue;
    const char *close = u.startsWith(i, "<!--")        ? "-->"
                        : u.startsWith(i, "<![CDATA[") ? "]]>"
                        : u.startsWith(i, "<?")        ? "?>"
                                                       : nullptr;
    qsizetype end = i + 1;
    if (close) {
      end = u.find(i + 1, close);
    } else if (i + 1 < n && u[i + 1] != U'/' && u[i + 1] != U'!') {
      char32_t quote = 0;
      for (; end < n && u[end] != U'<'; ++end) {
        const char32_t t = u[end];
        if (quote == 0 && t == U'>')
          break;
        if (t == quote)
          quote = 0;
        else if (quote == 0 && (t == U'"' || t == U'\''))
          quote = t;
      }
      if (end - i > maxStartTagUnits)
        return line;
    }
    // The lines of what was skipped still count.
    for (qsizetype k = i + 1; k < end && k < n; ++k)
      if (endsLine(k))
        ++line;
    i = std::max(i, std::min(end, n) - 1);
  }
  return 0;
}

class tXmlEntryReader {
public:
  tXmlEntryReader(QByteArrayView bytes, tSkyStrLists &lists)
      : xml(QByteArray::fromRawData(bytes.data(), bytes.size())), lists(lists),
        progressMax(int(std::min<qsizetype>(bytes.size(), std::numeric_limits<int>::max()))) {
    host().setProgressMax(progressMax);
    xml.setNamespaceProcessing(false);
    xml.setEntityExpansionLimit(entityExpansionLimit);
  }

  bool read() {
    if (readProlog()) {
      while (nextStartElement()) {
        if (xml.qualifiedName() == QLatin1StringView("Content"))
          readContent();
        else
          skipElement();
      }
    }
    // Whatever follows the root must still be well-formed to the end.
    while (!xml.atEnd())
      next();
    return !xml.hasError();
  }

  rXmlReadFault fault() const { return {xml.errorString(), xml.lineNumber()}; }

private:
  // Every token is read here, so that the depth is counted for skipped elements too.
  QXmlStreamReader::TokenType next() {
    const QXmlStreamReader::TokenType token = xml.readNext();
    if (token == QXmlStreamReader::StartElement && ++depth > maxDepth)
      xml.raiseError(getRes(QStringLiteral("XML_TooDeep")));
    else if (token == QXmlStreamReader::EndElement)
      --depth;
    return xml.tokenType();
  }

  // The next child of the current element; false at the element's end or an error.
  bool nextStartElement() {
    while (!xml.atEnd()) {
      const QXmlStreamReader::TokenType token = next();
      if (token == QXmlStreamReader::StartElement)
        return true;
      if (token == QXmlStreamReader::EndElement)
        return false;
    }
    return false;
  }

  // From a start element to its end, children and all.
  void skipElement() {
    const int level = depth;
    while (depth >= level && !xml.atEnd())
      next();
  }

  // The text of a Source or Dest, which holds no element: one would be below the depth limit.
  QString readText() {
    QString text;
    while (!xml.atEnd()) {
      const QXmlStreamReader::TokenType token = next();
      if (token == QXmlStreamReader::Characters)
        text += xml.text();
      else if (token == QXmlStreamReader::EndElement)
        break;
    }
    return text;
  }

  // Up to the root element. An entity expands into one text token of whatever size, so no
  // count of the texts read could bound it: a document that declares any entity is refused
  // before the first reference. The program's files declare none; the predefined entities
  // and character references need no declaration.
  bool readProlog() {
    while (!xml.atEnd()) {
      const QXmlStreamReader::TokenType token = next();
      if (token == QXmlStreamReader::StartElement)
        return true;
      if (token == QXmlStreamReader::DTD && !xml.entityDeclarations().isEmpty()) {
        xml.raiseError(getRes(QStringLiteral("XML_EntityDeclared")));
        return false;
      }
    }
    return false;
  }

  void readContent() {
    int index = 0;
    while (nextStartElement()) {
      if (xml.qualifiedName() == QLatin1StringView("String"))
        readString();
      else
        skipElement();
      // The number of children is known only at the end of a stream: the bar follows the
      // position in the document instead (characters, never more than its bytes).
      if (++index % 100 == 0) {
        host().setProgressPos(int(std::min<qint64>(xml.characterOffset(), progressMax)));
        host().processEvents();
      }
    }
  }

  void readString() {
    const QXmlStreamAttributes attrs = xml.attributes();
    const int list = listOf(attrs);
    sStrParams status{sStrParam::translated};
    if (xmlAttr(attrs, QLatin1StringView("Partial")) == QLatin1StringView("1"))
      status.include(sStrParam::incompleteTrans);
    QString source;
    QString dest;
    while (nextStartElement()) {
      if (xml.qualifiedName() == QLatin1StringView("Source"))
        source = readText();
      else if (xml.qualifiedName() == QLatin1StringView("Dest"))
        dest = readText();
      else
        skipElement();
    }
    if (xml.hasError() || list < 0 || list > 2)
      return;
    // The parser has turned CR LF and lone CR into LF already, but a character reference
    // ("&#13;") still brings a CR: every break becomes the CR LF the game's texts use.
    lists[size_t(list)].push_back(
        tSkyStr::init(withCrLf(source), withCrLf(dest), list, 0, 0, status, {}, nullptr, true));
  }

  QXmlStreamReader xml;
  tSkyStrLists &lists;
  int progressMax;
  int depth = 0;
};

} // namespace

bool readXmlEntries(QByteArrayView bytes, tSkyStrLists &lists, rXmlReadFault *fault) {
  for (tSkyStrList &l : lists)
    l.clear();
  rXmlReadFault found;
  bool ok = false;
  if (const qint64 line = overlongStartTagLine(bytes); line > 0) {
    found = {getRes(QStringLiteral("XML_LongTag")), line};
  } else {
    tXmlEntryReader reader(bytes, lists);
    ok = reader.read();
    if (!ok)
      found = reader.fault();
  }
  if (!ok) {
    for (tSkyStrList &l : lists)
      l.clear();
    if (fault)
      *fault = found;
    return false;
  }
  // Appended in document order: a later duplicate is dropped, as a sorted insertion would.
  for (tSkyStrList &l : lists)
    sortKeepingFirst(l, cmpStringFull);
  return true;
}

bool importXml(const QString &fileName, tDictJobHooks &hooks) {
  bool ok = false;
  QString message;
  try {
    QFile file(resolvePathNoCase(fileName));
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
      bytes = file.readAll();
    rXmlReadFault fault;
    if (file.error() != QFileDevice::NoError)
      message = getResFmt(QStringLiteral("XML_ReadError"), {fileName, file.errorString()});
    else if (!readXmlEntries(bytes, tempLists, &fault))
      message = getResFmt(QStringLiteral("XML_ParseError"), {fileName, fault.line, fault.cause});
    else
      ok = true;
    // The file could not keep the kind of the loaded sources' line breaks.
    if (ok)
      applyTempLists(hooks, fileName, tSourceMatch::breaksAsCrLf);
  } catch (const std::exception &e) {
    ok = false;
    message = getResFmt(QStringLiteral("XML_ReadError"), {fileName, QString::fromLocal8Bit(e.what())});
  }
  if (!ok)
    addLog(message, true, mbOk);
  for (tSkyStrList &l : tempLists)
    l.clear();
  return ok;
}
