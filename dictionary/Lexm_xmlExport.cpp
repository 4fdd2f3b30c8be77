#include "dictionary/Lexm_xmlExport.h"

#include "core/Lexm_files.h"
#include "core/Lexm_globals.h"
#include "core/Lexm_log.h"
#include "core/Lexm_resText.h"

#include <QBuffer>
#include <QXmlStreamWriter>

#include <algorithm>

namespace {

// The position of the first character of text that XML 1.0 cannot carry, -1 when there is none.
qsizetype nonXmlCharAt(const QString &text) {
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = text[i].unicode();
    if (c < 0x20) {
      if (c != u'\t' && c != u'\n' && c != u'\r')
        return i;
    } else if (QChar::isHighSurrogate(c)) {
      if (i + 1 >= n || !QChar::isLowSurrogate(text[i + 1].unicode()))
        return i;
      ++i;
    } else if (QChar::isLowSurrogate(c) || c == 0xFFFE || c == 0xFFFF) {
      return i;
    }
  }
  return -1;
}

// What stopped an export: the first entry in written order with a text XML cannot carry and
// that character; no entry when it was something else.
struct rXmlFault {
  const tSkyStr *entry = nullptr;
  char16_t code = 0;
  bool inParams = false; // the add-on's name or a language
};

// The ID the string's list shows for it, as far as the logic knows it: the plugin record and
// field, the interface file's key, else the number.
QString stringIdText(const tSkyStr &sk) {
  if (sk.isEspAssigned())
    return sk.getEspRef();
  if (currentMode == modeMCMTranslate && sk.id < quint32(mcmKeys.size()))
    return mcmKeys[qsizetype(sk.id)];
  return QStringLiteral("%1").arg(sk.id, 5, 16, QLatin1Char('0')).toUpper();
}

// The start of a source as one line of a message: up to its first line break or character a
// message cannot show either, at most 40 characters.
QString sourceStart(const QString &source) {
  QString start = source.left(40);
  const qsizetype bad = nonXmlCharAt(start);
  if (bad >= 0)
    start.truncate(bad);
  for (const QChar lineBreak : {QChar(u'\r'), QChar(u'\n')})
    if (const qsizetype at = start.indexOf(lineBreak); at >= 0)
      start.truncate(at);
  return start.size() < source.size() ? start + QChar(0x2026) : start;
}

// Whether sk is a string of the loaded file rather than a dictionary's alternative for one.
bool isLoadedString(const tSkyStr *sk) {
  const tSkyStrList &table = stringLists[sk->listIndex];
  return std::any_of(table.begin(), table.end(), [sk](const auto &p) { return p.get() == sk; });
}

// Writes the document to out. Stops at the first text that cannot be written as it is, which
// fault then names (the entry stays null for the parameters and for the device).
bool writeXmlDocument(QIODevice &out, const tSkyStrRefLists &lists, const rXmlParams &params,
                      rXmlFault &fault) {
  fault = {};
  for (const QString *t : {&params.addon, &params.source, &params.dest}) {
    if (const qsizetype bad = nonXmlCharAt(*t); bad >= 0) {
      fault.inParams = true;
      fault.code = t->at(bad).unicode();
      return false;
    }
  }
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
      for (const QString *t : {&sk->gS, &sk->gTrans}) {
        if (const qsizetype bad = nonXmlCharAt(*t); bad >= 0) {
          fault = {sk, t->at(bad).unicode()};
          return false;
        }
      }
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

// The message of a failed export of fileName; deviceError is what the file said, when it did.
QString xmlFaultText(const QString &fileName, const rXmlFault &fault, const QString &deviceError) {
  const tSkyStr *sk = fault.entry;
  if (fault.inParams)
    return getResFmt(QStringLiteral("XML_WriteError"),
                     {fileName, getResFmt(QStringLiteral("XML_BadCharParams"), {int(fault.code)})});
  if (!sk || sk->listIndex > 2)
    return getResFmt(QStringLiteral("XML_WriteError"), {fileName, deviceError});
  const QString list = stringTableExts[sk->listIndex];
  if (!isLoadedString(sk))
    return getResFmt(QStringLiteral("XML_BadCharSource"), {sourceStart(sk->gS), list, int(fault.code)});
  return getResFmt(QStringLiteral("XML_BadCharId"), {stringIdText(*sk), list, int(fault.code)});
}

// The whole document in memory; out is left empty when it cannot be written, fault saying why.
bool documentBytes(const tSkyStrRefLists &lists, const rXmlParams &params, QByteArray &out,
                   rXmlFault &fault) {
  out.clear();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!writeXmlDocument(buffer, lists, params, fault))
    return false;
  out = std::move(bytes);
  return true;
}

} // namespace

bool isXmlText(const QString &text) {
  return nonXmlCharAt(text) < 0;
}

bool buildXmlBytes(const tSkyStrRefLists &lists, const rXmlParams &params, QByteArray &out) {
  rXmlFault fault;
  return documentBytes(lists, params, out, fault);
}

void collectXmlStrings(tSkyStrRefLists &lists) {
  collectVkbEntries(lists, true, true);
}

bool exportXml(const QString &fileName) {
  bool ok = false;
  rXmlFault fault;
  QString deviceError;
  try {
    tSkyStrRefLists lists;
    collectXmlStrings(lists);
    host().setProgressMax(int(lists[0].size() + lists[1].size() + lists[2].size()));
    // The whole document first, then one atomic write: a file that was there stays whole
    // until the new one replaces it.
    QByteArray bytes;
    ok = documentBytes(lists, {currentAddon, sourceLang, destLang}, bytes, fault) &&
         saveBytesAtomic(resolvePathNoCase(fileName), bytes, &deviceError);
  } catch (const std::exception &e) {
    ok = false;
    fault = {};
    deviceError = exceptionCause(e);
  }
  if (!ok)
    addLog(xmlFaultText(fileName, fault, deviceError), true, mbOk);
  return ok;
}
