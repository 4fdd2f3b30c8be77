#include "gamedata/Lexm_stringTable.h"

#include "core/Lexm_byteReader.h"
#include "core/Lexm_files.h"
#include "core/Lexm_globals.h"
#include "core/Lexm_host.h"
#include "core/Lexm_log.h"
#include "core/Lexm_resText.h"
#include "core/Lexm_sortedLists.h"
#include "gamedata/Lexm_espRecord.h"

#include <QFile>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <unordered_set>

namespace {

const QString &dashLine()
{
  static const QString line(41, u'-');
  return line;
}

quint32 le32At(const char *p) { return qFromLittleEndian<quint32>(p); }

// The name without its folder; names from archives may still carry "\".
QString withoutFolder(const QString &name)
{
  const qsizetype cut = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
  return name.mid(cut + 1);
}

int mergeEntry(std::unique_ptr<tSkyStr> sk, tSkyStrList &list, int mergeMode)
{
  switch (mergeMode) {
  case mergeAdd:
    list.push_back(std::move(sk));
    return 0;
  case mergeInitAdd:
    sk->initStrings();
    list.push_back(std::move(sk));
    return 0;
  case mergeMatchById:
    return matchStringById(std::move(sk), list, keepOrphanStrings) ? 0 : 1;
  case mergeSetTrans:
    setTransById(std::move(sk), list);
    return 0;
  default:
    // No caller passes another mode; the entry joins nothing.
    return 0;
  }
}

int parseEntries(QByteArrayView table, tSkyStrList &list, int mergeMode, quint32 idOffset, int listIndex,
                 int ld, const rCodepage &codepage)
{
  tByteReader reader(table.data(), table.size());
  const quint32 count = reader.u32();
  const quint32 dataSize = reader.u32();
  addLog(getResFmt(QStringLiteral("Log_Count"), {count}));
  addLog(getResFmt(QStringLiteral("Log_Size"), {dataSize}));
  addLog(getResFmt(QStringLiteral("Log_codepage"), {codepage.s}));

  // The count is checked against the bytes present before anything is sized by it.
  const char *directory = reader.take(qsizetype(count) * stringTableDirEntrySize);
  const qint64 dataStart = reader.pos();

  host().setProgressMax(int(count));
  if (mergeMode == mergeAdd || mergeMode == mergeInitAdd)
    list.reserve(list.size() + count);
  int orphans = 0;
  for (quint32 i = 0; i < count; ++i) {
    stepProgress(int(i), progressInterval);
    const char *slot = directory + qsizetype(i) * stringTableDirEntrySize;
    const QByteArrayView bytes = stringTableText(table, dataStart, le32At(slot + 4), listIndex);
    auto sk = tSkyStr::init(decodeBytes(bytes.data(), bytes.size(), codepage), QString(), listIndex,
                            le32At(slot) + idOffset, ld, {}, {}, nullptr, false);
    orphans += mergeEntry(std::move(sk), list, mergeMode);
  }
  return orphans;
}

// A file that could not be opened, read or saved; the message is the platform's, as for any
// other file the system fails to open.
class eFileError : public std::runtime_error {
public:
  eFileError(const QString &fileName, const QString &reason)
      : std::runtime_error((fileName + QStringLiteral(": ") + reason).toStdString())
  {
  }
};

// The message of a failed read or write: a UI text for our own errors, the platform's for a
// file that failed; anything else (memory exhausted by a damaged table) is the fallback text.
QString failureText(const std::exception &e, const QString &fallbackKey)
{
  if (const auto *ui = dynamic_cast<const eUiTextError *>(&e))
    return getRes(ui->textKey());
  if (dynamic_cast<const eFileError *>(&e))
    return QString::fromUtf8(e.what());
  return fallbackKey.isEmpty() ? QString::fromUtf8(e.what()) : getRes(fallbackKey);
}

int readTable(const QString &name, const QByteArray *buffer, tSkyStrList &list, int mergeMode,
              quint32 idOffset, int listIndex, int ld, bool forceUtf8Load, QString *shownName)
{
  try {
    const rCodepage codepage = getCodepage(name, codepageList, forceUtf8Load);
    const QString shown = withoutFolder(name);
    if (shownName)
      *shownName = shown;
    addLog(shown);

    QByteArray fileBytes;
    if (!buffer) {
      QFile file(resolvePathNoCase(name));
      if (!file.open(QIODevice::ReadOnly))
        throw eFileError(name, file.errorString());
      fileBytes = file.readAll();
      if (file.error() != QFileDevice::NoError)
        throw eFileError(name, file.errorString());
      buffer = &fileBytes;
    }
    if (buffer->isEmpty())
      return 0;
    return parseStringTable(*buffer, list, mergeMode, idOffset, listIndex, ld, codepage);
  } catch (const std::exception &e) {
    addLog(failureText(e, QStringLiteral("Fbk_ReadError")), true, mbOk);
    return -1;
  }
}

} // namespace

QByteArrayView stringTableText(QByteArrayView table, qint64 dataStart, quint32 offset, int listIndex)
{
  const qint64 size = table.size();
  qint64 pos = dataStart + qint64(offset);
  if (pos >= size)
    return {};
  const char *base = table.data();
  if (listIndex == 0) {
    const qint64 end = size - 1;
    const void *nul = std::memchr(base + pos, 0, size_t(end - pos));
    const qint64 stop = nul ? static_cast<const char *>(nul) - base : end;
    return QByteArrayView(base + pos, stop - pos);
  }
  if (size - pos < 4)
    return {};
  const quint32 declared = le32At(base + pos);
  pos += 4;
  if (declared == 0)
    return {};
  const qint64 length = std::min<qint64>(qint64(declared) - 1, size - pos);
  return QByteArrayView(base + pos, length);
}

int parseStringTable(QByteArrayView table, tSkyStrList &list, int mergeMode, quint32 idOffset, int listIndex,
                     int ld, const rCodepage &codepage)
{
  int orphans = 0;
  try {
    orphans = parseEntries(table, list, mergeMode, idOffset, listIndex, ld, codepage);
  } catch (...) {
    addLog(dashLine());
    throw;
  }
  addLog(dashLine());
  return orphans;
}

bool matchStringById(std::unique_ptr<tSkyStr> sk, tSkyStrList &list, bool keepOrphan)
{
  qsizetype index = 0;
  if (findSorted(list, cmpId, sk.get(), index, true)) {
    tSkyStr *e = list[size_t(index)].get();
    e->setSourceLite(sk->gS);
    e->initStrings();
    e->sInternalparams.include(sStrInternalParam::toLocalizedEsp);
    for (size_t j = size_t(index) + 1; j < list.size() && list[j]->id == e->id; ++j) {
      tSkyStr *other = list[j].get();
      other->sInternalparams.include(sStrInternalParam::isDeleted);
      if (other->esp.field)
        other->esp.field->sk = e;
      e->sInternalparams.include(sStrInternalParam::toLocalizedSharedID);
    }
    return true;
  }
  if (keepOrphan) {
    sk->sInternalparams.include(sStrInternalParam::isOrphean);
    sk->initStrings();
    list.insert(list.begin() + index, std::move(sk));
  }
  return false;
}

void setTransById(std::unique_ptr<tSkyStr> sk, tSkyStrList &list)
{
  qsizetype index = 0;
  if (!findSorted(list, cmpId, sk.get(), index, false))
    return;
  tSkyStr *e = list[size_t(index)].get();
  e->sInternalparams.include(sStrInternalParam::matchedIDfound);
  e->setTransLite(sk->gS);
}

int readStringTableFile(const QString &fileName, tSkyStrList &list, int mergeMode, quint32 idOffset,
                        int listIndex, int ld, bool forceUtf8Load, QString *shownName)
{
  return readTable(fileName, nullptr, list, mergeMode, idOffset, listIndex, ld, forceUtf8Load, shownName);
}

int readStringTableBsa(const QByteArray &buffer, const QString &name, tSkyStrList &list, int mergeMode,
                       quint32 idOffset, int listIndex, int ld, bool forceUtf8Load, QString *shownName)
{
  return readTable(name, &buffer, list, mergeMode, idOffset, listIndex, ld, forceUtf8Load, shownName);
}

QByteArray buildStringTable(tSkyStrList &list, int listIndex, const rCodepage &codepage)
{
  std::stable_sort(list.begin(), list.end(),
                   [](const auto &a, const auto &b) { return cmpId(a.get(), b.get()) < 0; });
  for (const auto &sk : list)
    if (sk->gS.size() == 1 && sk->gTrans.isEmpty())
      sk->setTrans(QStringLiteral(" "));

  const size_t count = list.size();
  QByteArray out(qsizetype(stringTableHeaderSize + stringTableDirEntrySize * qint64(count)), '\0');
  // One record per text written. Looking them up by hash gives the same sharing as a list
  // kept sorted by cmpExportTrans, without an insert per text.
  std::vector<tStringExport> written;
  written.reserve(count);
  const auto recordHash = [&written](size_t r) { return size_t(written[r].sk->hashTrans); };
  const auto sameText = [&written](size_t a, size_t b) {
    return cmpExportTrans(&written[a], &written[b]) == 0;
  };
  std::unordered_set<size_t, decltype(recordHash), decltype(sameText)> byText(count, recordHash, sameText);

  const bool lengthPrefix = listIndex != 0;
  quint32 dataOffset = 0;
  for (size_t i = 0; i < count; ++i) {
    tSkyStr *sk = list[i].get();
    written.emplace_back(0, qint32(dataOffset), sk);
    const auto [at, isNew] = byText.insert(written.size() - 1);
    quint32 textOffset;
    if (isNew) {
      textOffset = dataOffset;
      dataOffset += quint32(codepage.f(sk->gTrans, out, lengthPrefix));
    } else {
      textOffset = quint32(written[*at].pos);
      written.pop_back();
    }
    char *slot = out.data() + stringTableHeaderSize + stringTableDirEntrySize * qint64(i);
    qToLittleEndian<quint32>(sk->id, slot);
    qToLittleEndian<quint32>(textOffset, slot + 4);
  }
  qToLittleEndian<quint32>(quint32(count), out.data());
  qToLittleEndian<quint32>(dataOffset, out.data() + 4);
  return out;
}

bool writeStringTable(const QString &basePath, tSkyStrList &list, int listIndex, bool forceUtf8Export,
                      QString *writtenFile)
{
  const QString ext = stringTableExts[size_t(std::clamp(listIndex, 0, 2))];
  try {
    const rCodepage codepage = getCodepage(basePath, codepageList, forceUtf8Export);
    addLog(getResFmt(QStringLiteral("Fbk_Saving"), {basePath + ext}));
    addLog(getResFmt(QStringLiteral("Fbk_Codepage"), {codepage.s}));

    const QByteArray bytes = buildStringTable(list, listIndex, codepage);

    const QString target = resolvePathNoCase(basePath + ext.toUpper());
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
      throw eFileError(target, file.errorString());
    if (writtenFile)
      *writtenFile = target;
    addLog(dashLine());
    return true;
  } catch (const std::exception &e) {
    addLog(failureText(e, QString()), true, mbOk);
    addLog(dashLine());
    return false;
  }
}
