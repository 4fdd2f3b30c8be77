/*
 * Writes the plugin tree back out in three passes that must run in order. rebuildAll recomputes
 * each record's field sizes, inserts XXXX fields and recompresses. computeGrupSizes then sums
 * every group from those record sizes. espFileBytes serializes the headers and data in tree order.
 * writeEspFile runs all three inside one try block, so a size overflow thrown partway through
 * writes no file. Raw records and raw field runs are appended from their buffers unchanged.
 */
#include "gamedata/Lexm_espWrite.h"

#include "core/Lexm_byteReader.h"
#include "core/Lexm_compress.h"
#include "core/Lexm_files.h"
#include "core/Lexm_globals.h"
#include "core/Lexm_host.h"
#include "core/Lexm_log.h"
#include "core/Lexm_resText.h"

#include <QtEndian>
#include <zlib.h>

namespace {

// The 8-byte generic part plus 16 more bytes, for groups and records alike.
constexpr quint32 headerSize = 24;
constexpr int progressEvery = 100;

void appendLE32(QByteArray &out, quint32 v) {
  char b[4];
  qToLittleEndian(v, b);
  out.append(b, 4);
}

void appendLE16(QByteArray &out, quint16 v) {
  char b[2];
  qToLittleEndian(v, b);
  out.append(b, 2);
}

void appendFields(QByteArray &out, const trecord &rec) {
  for (const auto &f : rec.fList) {
    // A raw run's buffer already contains its fields' headers. A parsed field first gets its
    // 4-byte signature and its 16-bit little-endian size.
    if (f->rawRun) {
      out.append(f->buffer);
      continue;
    }
    out.append(f->header.name.data(), 4);
    appendLE16(out, f->header.dsize);
    out.append(f->buffer);
  }
}

void appendHeader(QByteArray &out, const tGenericRecord &g) {
  out.append(g.header.name.data(), 4);
  appendLE32(out, g.header.dsize);
  // Both kinds write 16 bytes after the name and size (4+4+2+2+2+2 for a group, 4+4+4+2+2 for a
  // record), so every header is headerSize long.
  if (g.sType == sRecordType::sGrup) {
    const rGrupheader &d = static_cast<const tGrup &>(g).headerData;
    out.append(d.sIdent.data(), 4);
    appendLE32(out, d.sType);
    appendLE16(out, d.sTStamp);
    appendLE16(out, d.param1);
    appendLE16(out, d.param2);
    appendLE16(out, d.param3);
  } else {
    const rGenericHeaderData &d = static_cast<const trecord &>(g).headerData;
    appendLE32(out, d.flags);
    appendLE32(out, d.formID);
    appendLE32(out, d.Version);
    appendLE16(out, d.fVersion);
    appendLE16(out, d.vInfo);
  }
}

// Subtree size of a node as the file holds it: its header plus everything below.
quint64 grupSizes(const tEspNode &n) {
  // A record counts the dsize that rebuildData left, so this must follow rebuildAll.
  if (const trecord *r = n.record())
    return headerSize + quint64(r->header.dsize);
  quint64 size = headerSize;
  for (const auto &c : n.children)
    size += grupSizes(*c);
  // Root has no group, so only real groups store their sum, which includes their own header. For
  // example, a group of two records with 100 data bytes each gets 24 + 124 + 124 = 272.
  if (tGrup *g = n.grup()) {
    if (size > 0xFFFFFFFFull)
      throw std::runtime_error("a group outgrows the 4 GB its size can hold");
    g->header.dsize = quint32(size);
  }
  return size;
}

bool markStrings(tEspNode &n, bool hideEmpty) {
  if (const trecord *r = n.record())
    return !r->rawRec;
  bool any = false;
  for (const auto &c : n.children)
    any = markStrings(*c, hideEmpty) || any;
  if (tGrup *g = n.grup()) {
    g->grupString = any;
    if (hideEmpty)
      n.visible = any;
  }
  return any;
}

} // namespace

int zlibLevel(tZCompression z) {
  switch (z) {
  case tZCompression::zcNone:
    // Level 0 still produces a zlib stream, only an uncompressed one.
    return Z_NO_COMPRESSION;
  case tZCompression::zcFastest:
    return Z_BEST_SPEED;
  case tZCompression::zcMax:
    return Z_BEST_COMPRESSION;
  case tZCompression::zcDefault:
    break;
  }
  return Z_DEFAULT_COMPRESSION;
}

void tField::updateBuffer(const QString &source, const QString &text, const rCodepage &codepage) {
  // An empty translation of the source "A" becomes " ", and so does any empty text of a notNull
  // field. Any other empty text is stored as a lone NUL.
  const bool blank = text.isEmpty() && (params.contains(sfieldParam::notNull) || source.size() == 1);
  // Encoded whole: a text beyond the 16-bit size is carried by an XXXX field (rebuildData),
  // where the page's field writer would cut it.
  setStoredText(encodeText(blank ? QStringLiteral(" ") : text, codepage));
}

void tField::setStoredText(const QByteArray &bytes) {
  buffer = bytes;
  buffer.append('\0');
  // A buffer over maxFieldBytes gets dsize 0; rebuildData carries its real size in an XXXX field.
  header.dsize = buffer.size() <= maxFieldBytes ? quint16(buffer.size()) : 0;
}

void trecord::rebuildData() {
  if (rawRec)
    return;
  // A field too long for its 16-bit size gets an XXXX field in front, as the game's files have it.
  for (size_t i = 0; i < fList.size(); ++i) {
    // Raw runs, fields that fit, and fields already preceded by XXXX are skipped, so rebuilding
    // twice never adds a second XXXX.
    if (fList[i]->rawRun || fList[i]->buffer.size() <= maxFieldBytes || (i > 0 && fList[i - 1]->is("XXXX")))
      continue;
    auto x = std::make_unique<tField>();
    std::memcpy(x->header.name.data(), "XXXX", 4);
    x->buffer = QByteArray(4, '\0');
    fList.insert(fList.begin() + qsizetype(i), std::move(x));
    // After the insert the field sits at i + 1; this step and the loop's own step resume the loop
    // at the field after it.
    ++i;
  }
  quint64 size = 0;
  for (size_t i = 0; i < fList.size(); ++i) {
    tField &f = *fList[i];
    if (f.rawRun) {
      size += quint64(f.buffer.size());
      continue;
    }
    const bool afterXXXX = i > 0 && fList[i - 1]->is("XXXX");
    if (afterXXXX) {
      tField &x = *fList[i - 1];
      // A short XXXX buffer is widened so that the 4-byte size fits.
      if (x.buffer.size() < 4)
        x.buffer.resize(4);
      // A 70000-byte field puts 70000 here and gets dsize 0. A field after an XXXX that fits keeps
      // the dsize it had.
      qToLittleEndian(quint32(f.buffer.size()), x.buffer.data());
      if (f.buffer.size() > maxFieldBytes)
        f.header.dsize = 0;
    } else {
      f.header.dsize = quint16(f.buffer.size());
    }
    // Every parsed field, XXXX fields included, counts its 6-byte header plus its bytes.
    size += 6 + quint64(f.buffer.size());
  }
  if (size > 0xFFFFFFFFull)
    throw std::runtime_error("a record outgrows the 4 GB its size can hold");
  if (!compressed) {
    header.dsize = quint32(size);
    return;
  }
  QByteArray plain;
  plain.reserve(qsizetype(size));
  appendFields(plain, *this);
  buffer.clear();
  // Compressed data is the 4-byte inflated size followed by the zlib stream, and dsize covers
  // both.
  appendLE32(buffer, quint32(plain.size()));
  buffer.append(deflateBytes(plain, zlibLevel(zcomp)));
  header.dsize = quint32(buffer.size());
}

void trecord::appendData(QByteArray &out) const {
  // For a compressed record, buffer must be the one rebuildData has just produced.
  if (rawRec || compressed)
    out.append(buffer);
  else
    appendFields(out, *this);
}

void rebuildAll() {
  int i = 0;
  // The progress maximum counts every node, groups included, though only records are rebuilt.
  host().setProgressMax(int(pluginTree.nodeCount()));
  pluginTree.forEach([&i](const tEspNode &n) {
    if (trecord *r = n.record())
      r->rebuildData();
    stepProgress(++i, progressEvery);
  });
}

void computeGrupSizes() {
  // Starts at each top-level node, because root writes no header of its own.
  for (const auto &c : pluginTree.root.children)
    grupSizes(*c);
}

void markGrupStrings(bool hideEmpty) {
  for (const auto &c : pluginTree.root.children)
    markStrings(*c, hideEmpty);
}

QByteArray espFileBytes() {
  qsizetype total = 0;
  pluginTree.forEach([&total](const tEspNode &n) {
    // Only headers and record data are added, because a group's body is made of its children's
    // bytes.
    total += headerSize;
    if (const trecord *r = n.record())
      total += qsizetype(r->header.dsize);
  });
  QByteArray out;
  out.reserve(total);
  int i = 0;
  pluginTree.forEach([&](const tEspNode &n) {
    appendHeader(out, *n.data.p);
    if (trecord *r = n.record()) {
      r->appendData(out);
      // The compressed form is needed only for this write; the fields hold the record.
      if (r->compressed && !r->rawRec)
        r->buffer = QByteArray();
    }
    stepProgress(++i, progressEvery);
  });
  return out;
}

bool writeEspFile(const QString &fileName, QString *why) {
  QString reason;
  try {
    rebuildAll();
    computeGrupSizes();
    const QByteArray bytes = espFileBytes();
    // If the save returns false, the reason it gave is kept.
    if (saveBytesAtomic(fileName, bytes, &reason))
      return true;
  } catch (const std::exception &e) {
    const auto *ui = dynamic_cast<const eUiTextError *>(&e);
    // Exceptions of type eUiTextError are shown as the resource text their key names; any other
    // exception gives its cause text.
    reason = ui ? getRes(ui->textKey()) : exceptionCause(e);
  }
  if (why)
    *why = reason;
  else
    addLog(fileName + QStringLiteral(": ") + reason, true, mbOk);
  return false;
}
