#include "dictionary/Lexm_xmlImport.h"

#include "core/Lexm_files.h"
#include "core/Lexm_globals.h"
#include "core/Lexm_lineBreaks.h"
#include "core/Lexm_log.h"
#include "core/Lexm_resText.h"
#include "core/Lexm_sortedLists.h"
#include "dictionary/Lexm_userDict.h"

#include <QFile>
#include <QXmlStreamReader>

#include <algorithm>
#include <limits>

namespace {

// No entity may expand to anything. A document that declares one is refused at its document
// type, but the parser has by then already expanded the parameter entities referenced inside
// it: with this limit the first such reference that would bring text ends the parse.
constexpr int entityExpansionLimit = 0;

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
      while (xml.readNextStartElement()) {
        if (xml.qualifiedName() == QLatin1StringView("Content"))
          readContent();
        else
          xml.skipCurrentElement();
      }
    }
    // Whatever follows the root must still be well-formed to the end.
    while (!xml.atEnd() && !xml.hasError())
      xml.readNext();
    return !xml.hasError();
  }

private:
  // Up to the root element. An entity expands into one text token of whatever size, so no
  // count of the texts read could bound it: a document that declares any entity is refused
  // before the first reference. The program's files declare none; the predefined entities
  // and character references need no declaration.
  bool readProlog() {
    while (!xml.atEnd()) {
      const QXmlStreamReader::TokenType token = xml.readNext();
      if (token == QXmlStreamReader::StartElement)
        return true;
      if (token == QXmlStreamReader::DTD && !xml.entityDeclarations().isEmpty()) {
        xml.raiseError(QStringLiteral("entity declared"));
        return false;
      }
    }
    return false;
  }

  void readContent() {
    int index = 0;
    while (xml.readNextStartElement()) {
      if (xml.qualifiedName() == QLatin1StringView("String"))
        readString();
      else
        xml.skipCurrentElement();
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
    while (xml.readNextStartElement()) {
      if (xml.qualifiedName() == QLatin1StringView("Source"))
        source = xml.readElementText(QXmlStreamReader::IncludeChildElements);
      else if (xml.qualifiedName() == QLatin1StringView("Dest"))
        dest = xml.readElementText(QXmlStreamReader::IncludeChildElements);
      else
        xml.skipCurrentElement();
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
};

} // namespace

bool readXmlEntries(QByteArrayView bytes, tSkyStrLists &lists) {
  for (tSkyStrList &l : lists)
    l.clear();
  if (!tXmlEntryReader(bytes, lists).read()) {
    for (tSkyStrList &l : lists)
      l.clear();
    return false;
  }
  // Appended in document order: a later duplicate is dropped, as a sorted insertion would.
  for (tSkyStrList &l : lists)
    sortKeepingFirst(l, cmpStringFull);
  return true;
}

bool importXml(const QString &fileName, tDictJobHooks &hooks) {
  bool ok = false;
  try {
    QFile file(resolvePathNoCase(fileName));
    if (file.open(QIODevice::ReadOnly)) {
      const QByteArray bytes = file.readAll();
      ok = file.error() == QFileDevice::NoError && readXmlEntries(bytes, tempLists);
    }
    // The file could not keep the kind of the loaded sources' line breaks.
    if (ok)
      applyTempLists(hooks, tSourceMatch::breaksAsCrLf);
  } catch (const std::exception &) {
    ok = false;
  }
  if (!ok)
    addLog(getRes(QStringLiteral("XML_ERROR")), true, mbOk);
  for (tSkyStrList &l : tempLists)
    l.clear();
  return ok;
}
