#include "dictionary/Lexm_xmlExport.h"

#include "core/Lexm_files.h"
#include "core/Lexm_globals.h"
#include "core/Lexm_log.h"
#include "core/Lexm_resText.h"

#include <QBuffer>
#include <QSaveFile>
#include <QXmlStreamWriter>

bool isXmlText(const QString &text) {
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = text[i].unicode();
    if (c < 0x20) {
      if (c != u'\t' && c != u'\n' && c != u'\r')
        return false;
    } else if (QChar::isHighSurrogate(c)) {
      if (i + 1 >= n || !QChar::isLowSurrogate(text[i + 1].unicode()))
        return false;
      ++i;
    } else if (QChar::isLowSurrogate(c) || c == 0xFFFE || c == 0xFFFF) {
      return false;
    }
  }
  return true;
}

namespace {

// Writes the document to out; false as soon as a text cannot be written as it is.
bool writeXmlDocument(QIODevice &out, const tSkyStrRefLists &lists, const rXmlParams &params) {
  for (const QString *t : {&params.addon, &params.source, &params.dest})
    if (!isXmlText(*t))
      return false;
  QXmlStreamWriter w(&out);
  w.setAutoFormatting(true);
  w.setAutoFormattingIndent(2);
  w.writeStartDocument(QStringLiteral("1.0"));
  w.writeStartElement(QStringLiteral("VKBXMLRessources"));
  w.writeStartElement(QStringLiteral("Params"));
  w.writeTextElement(QStringLiteral("Addon"), params.addon);
  w.writeTextElement(QStringLiteral("Source"), params.source);
  w.writeTextElement(QStringLiteral("Dest"), params.dest);
  w.writeEndElement();
  w.writeStartElement(QStringLiteral("Content"));
  int n = 0;
  for (const tSkyStrRefs &list : lists) {
    for (const tSkyStr *sk : list) {
      if (!isXmlText(sk->gS) || !isXmlText(sk->gTrans))
        return false;
      w.writeStartElement(QStringLiteral("String"));
      w.writeAttribute(QStringLiteral("List"), QString::number(sk->listIndex));
      if (sk->has(sStrParam::incompleteTrans))
        w.writeAttribute(QStringLiteral("Partial"), QStringLiteral("1"));
      w.writeTextElement(QStringLiteral("Source"), sk->gS);
      w.writeTextElement(QStringLiteral("Dest"), sk->gTrans);
      w.writeEndElement();
      stepProgress(++n, 100);
    }
  }
  w.writeEndElement();
  w.writeEndDocument();
  // Checked above, but the writer is the judge of what it could not write (the device too).
  return !w.hasError();
}

} // namespace

bool buildXmlBytes(const tSkyStrRefLists &lists, const rXmlParams &params, QByteArray &out) {
  out.clear();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!writeXmlDocument(buffer, lists, params))
    return false;
  out = std::move(bytes);
  return true;
}

void collectXmlStrings(tSkyStrRefLists &lists) {
  collectVkbEntries(lists, true, true);
}

bool exportXml(const QString &fileName) {
  bool ok = false;
  try {
    tSkyStrRefLists lists;
    collectXmlStrings(lists);
    host().setProgressMax(int(lists[0].size() + lists[1].size() + lists[2].size()));
    // Straight into the file: committed only when the whole document was written.
    QSaveFile file(resolvePathNoCase(fileName));
    ok = file.open(QIODevice::WriteOnly) &&
         writeXmlDocument(file, lists, {currentAddon, sourceLang, destLang});
    ok = ok && file.commit();
    if (!ok)
      file.cancelWriting();
  } catch (const std::exception &) {
    ok = false;
  }
  if (!ok)
    addLog(getRes(QStringLiteral("XML_ERROR")), true, mbOk);
  return ok;
}
