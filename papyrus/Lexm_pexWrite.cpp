/*
 * Builds a compiled script's bytes from three parts: the head as read, a string table rebuilt from
 * one text per entry, and the tail as read. pexTextsToWrite turns loaded entries into those texts.
 * pexBuildFile copies an unchanged entry's raw bytes and writes a changed one as length-prefixed
 * UTF-8. pexSaveFile reports cut texts, then writes the file atomically.
 */
#include "papyrus/Lexm_pexWrite.h"

#include "core/Lexm_byteReader.h"
#include "core/Lexm_codepage.h"
#include "core/Lexm_files.h"
#include "core/Lexm_log.h"
#include "core/Lexm_resText.h"
#include "papyrus/Lexm_scriptPex.h"

#include <QtEndian>

namespace {

// High byte first, so 0x1234 appends 0x12 then 0x34.
void appendU16be(QByteArray &stream, quint16 v) {
  stream.append(char(v >> 8));
  stream.append(char(v & 0xFF));
}

// raw was read after a 16-bit length, so its size fits the cast.
void appendRaw(const QByteArray &bytes, QByteArray &stream) {
  appendU16be(stream, quint16(bytes.size()));
  stream.append(bytes);
}

} // namespace

bool pexWriteString(const QString &s, QByteArray &stream) {
  const QByteArray utf8 = s.toUtf8();
  const qsizetype n = utf8CutLength(utf8, pexMaxStringBytes);
  appendU16be(stream, quint16(n));
  stream.append(utf8.constData(), n);
  // True only when bytes past the limit were dropped.
  return n < utf8.size();
}

tPexTexts pexTextsToWrite(const tSkyStrList &entries) {
  tPexTexts texts;
  texts.reserve(entries.size());
  for (const auto &sk : entries) {
    QString text;
    if (sk->has(sStrInternalParam::pexNoTrans)) {
      text = sk->gS;
    } else {
      text = sk->gTrans;
      // CRLF is replaced first so it becomes one LF rather than two; a lone CR left after that
      // becomes LF too.
      text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
      text.replace(u'\r', u'\n');
    }
    // An unchanged text becomes nullopt, so its original bytes are written back exactly.
    if (text == sk->gS)
      texts.emplace_back(std::nullopt);
    else
      texts.emplace_back(std::move(text));
  }
  return texts;
}

QByteArray pexBuildFile(const tPexScript &script, const tPexTexts &texts, std::vector<int> *cutIndexes) {
  // The count in the head is never rewritten, so the table must keep its entries.
  if (texts.size() != script.pexStringTable.size())
    throw eUiTextError(QStringLiteral("Fbk_SavedError"));
  QByteArray stream;
  // The exact size when every entry is unchanged; changed texts may differ.
  qsizetype size = script.pexHead.size() + script.pexTail.size();
  for (const rPex &e : script.pexStringTable)
    size += 2 + e.raw.size();
  stream.reserve(size);
  stream.append(script.pexHead);
  for (size_t i = 0; i < texts.size(); ++i) {
    if (!texts[i])
      appendRaw(script.pexStringTable[i].raw, stream);
    else if (pexWriteString(*texts[i], stream) && cutIndexes)
      cutIndexes->push_back(int(i));
  }
  stream.append(script.pexTail);
  return stream;
}

bool pexSaveFile(const tPexScript &script, const tPexTexts &texts, const QString &fileName, QString *why) {
  if (why)
    why->clear();
  QByteArray bytes;
  std::vector<int> cut;
  try {
    bytes = pexBuildFile(script, texts, &cut);
  } catch (const eUiTextError &e) {
    // When why is given, it stays empty for a size mismatch.
    if (!why)
      addLog(getResFmt(e.textKey(), {fileName}), true, mbOk);
    return false;
  }
  for (const int i : cut)
    addLog(getResFmt(QStringLiteral("Fbk_PexStringCut"), {i, pexMaxStringBytes}));
  QString error;
  if (!saveBytesAtomic(fileName, bytes, &error)) {
    if (why)
      *why = error;
    else
      addLog(error, true, mbOk);
    return false;
  }
  return true;
}
