// Feeds arbitrary bytes to the archive reader in both of its modes and reads every entry it
// finds; the MCM entry is read as the MCM loader reads it, through the text decoder and the
// line rule. Only the readers' own refusals are expected; anything else is a finding.
#include "core/Lexm_byteReader.h"
#include "core/Lexm_files.h"
#include "gamedata/Lexm_bsa.h"
#include "gamedata/Lexm_mcmFile.h"

#include <QBuffer>
#include <cstddef>
#include <cstdint>

namespace {

std::unique_ptr<TbxBSAFile> open(const QByteArray &bytes, const QString &folder) {
  auto buf = std::make_unique<QBuffer>();
  buf->setData(bytes);
  buf->open(QIODevice::ReadOnly);
  return std::make_unique<TbxBSAFile>(std::move(buf), QStringLiteral("fuzz.bsa"), folder);
}

void readEvery(TbxBSAFile &bsa) {
  QByteArray out;
  int budget = 64; // a long directory must not turn one input into minutes
  for (const TbxBSAFolderRec &folder : bsa.bfFolders)
    for (const TbxBSAFileRec &file : folder.Files) {
      if (budget-- == 0)
        return;
      try {
        bsa.readEntryData(file.Offset, file.Size, out);
      } catch (const eUiTextError &) {
      } catch (const eBsaError &) {
      }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
  // Folder mode, as every caller uses it: the seeds hold this folder and these names.
  try {
    auto bsa = open(bytes, QStringLiteral("strings"));
    QByteArray out;
    bsa->getFile(QString(), QStringLiteral("skyrim_english"), QStringLiteral(".strings"), true, out);
    bsa->getFile(QString(), QStringLiteral("skyrim_english"), QStringLiteral(".dlstrings"), true, out);
    readEvery(*bsa);
  } catch (const eUiTextError &) {
  } catch (const eBsaError &) {
  }
  // Directory mode reads every folder and the file-name block.
  try {
    auto bsa = open(bytes, QString());
    QByteArray out;
    readEvery(*bsa);
    // Bounded as the MCM loader bounds it; the entry's text goes through its whole road.
    bsa->getFile(QStringLiteral("interface\\translations"), QStringLiteral("skyrim_english"),
                 QStringLiteral(".txt"), true, out, maxTextFileBytes);
    tSkyStrList list;
    QStringList keys;
    parseMcmText(decodeMcmBytes(out), QStringLiteral("fuzz.bsa"), list, keys, false);
  } catch (const eUiTextError &) {
  } catch (const eBsaError &) {
  }
  return 0;
}
