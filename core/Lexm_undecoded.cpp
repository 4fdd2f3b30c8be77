/*
 * Keeps the original bytes of loaded source texts whose decode produced U+FFFD, keyed by table
 * index and ID, so writers can emit those texts unchanged. add stores a text at load; at export,
 * storedBytes asks bytesOf and returns the bytes only when the load and export pages match, and
 * otherwise records the ID for the log line that note builds.
 */
#include "core/Lexm_undecoded.h"

#include "core/Lexm_globals.h"
#include "core/Lexm_resText.h"
#include "core/Lexm_typedef.h"

namespace {

// The table index goes in bits 32 to 39 and the ID in the low 32 bits, so equal IDs in different
// tables stay apart: table 2, ID 5 gives 0x200000005.
quint64 keyOf(int listIndex, quint32 id) {
  return (quint64(quint8(listIndex)) << 32) | id;
}

constexpr char16_t replacementChar = 0xFFFD;
constexpr qsizetype namedIds = 10; // a whole table read in the wrong page must not flood the log

} // namespace

bool decodeReplacedBytes(QStringView text, QByteArrayView bytes, const rCodepage &c) {
  if (!text.contains(QChar(replacementChar)))
    return false;
  // A Windows page has no byte for U+FFFD: every one stands for a byte it does not define.
  if (!c.isUtf8)
    return true;
  const QByteArray utf8 = text.toUtf8();
  return QByteArrayView(utf8) != bytes;
}

bool samePage(const rCodepage &a, const rCodepage &b) {
  return a.isUtf8 == b.isUtf8 && (a.isUtf8 || a.c == b.c);
}

void tUndecodedTexts::add(int listIndex, quint32 id, const QString &text, const QByteArray &bytes,
                          const rCodepage &page) {
  kept.insert(keyOf(listIndex, id), {text, bytes, page});
}

const QByteArray *tUndecodedTexts::bytesOf(const tSkyStr &sk, rCodepage &page) const {
  const auto it = kept.constFind(keyOf(sk.listIndex, sk.id));
  // A source edited since load no longer equals the kept text, so its stale bytes are not
  // returned.
  if (it == kept.cend() || it->text != sk.gS)
    return nullptr;
  page = it->page;
  return &it->bytes;
}

const QByteArray *tUndecodedTally::storedBytes(const tSkyStr &sk, const rCodepage &exportPage) {
  if (undecodedTexts.size() == 0 || sk.gTrans != sk.gS)
    return nullptr;
  rCodepage readIn;
  const QByteArray *bytes = undecodedTexts.bytesOf(sk, readIn);
  if (!bytes)
    return nullptr;
  if (samePage(readIn, exportPage))
    return bytes;
  ids << sk.id;
  return nullptr;
}

QString tUndecodedTally::note(const QString &fileName, const rCodepage &exportPage) const {
  if (ids.isEmpty())
    return QString();
  QStringList named;
  for (qsizetype i = 0; i < ids.size() && i < namedIds; ++i)
    named << QString::number(ids[i]);
  if (ids.size() > namedIds)
    named << QStringLiteral("...");
  return getResFmt(QStringLiteral("Fbk_UndecodedWritten"),
                   {fileName, qint64(ids.size()), exportPage.s, named.join(QStringLiteral(", "))});
}
