/*
 * Describes a plugin as a tree of records and groups made by static helpers, then serialises it.
 * build writes the TES4 record and then each added node. nodeBytes recurses through groups, so
 * every group size is computed from its children's bytes. Overrides for sizes and the declared
 * uncompressed size, and raw data, let tests write damaged files.
 */
#include "support/Lexm_pluginBuilder.h"

#include "support/Lexm_bsaBuilder.h"

namespace {

using tB = tBsaBuilder;

QByteArray sig4(const QByteArray &s) {
  // Signatures are exactly four bytes: longer ones are cut and shorter ones padded with NULs, e.g.
  // "AB" becomes "AB" and two NULs.
  QByteArray b = s.left(4);
  b.resize(4, '\0');
  return b;
}

qsizetype countNodes(const std::vector<rPluginNode> &nodes) {
  qsizetype n = 0;
  // Counts every record and group at every depth, e.g. one group holding two records gives 3; the
  // TES4 record is not among the nodes.
  for (const rPluginNode &c : nodes)
    n += 1 + countNodes(c.children);
  return n;
}

} // namespace

rPluginField tPluginBuilder::text(const char *sig, const QByteArray &text) {
  // A text field ends in a single NUL.
  return {sig, text + '\0', std::nullopt};
}

rPluginField tPluginBuilder::field(const char *sig, const QByteArray &data) {
  return {sig, data, std::nullopt};
}

rPluginNode tPluginBuilder::record(const char *sig, quint32 formID, std::vector<rPluginField> fields,
                                   quint32 flags) {
  rPluginNode n;
  n.sig = sig;
  n.formID = formID;
  n.flags = flags;
  n.fields = std::move(fields);
  return n;
}

rPluginNode tPluginBuilder::compressed(rPluginNode record, int level) {
  record.level = level;
  // nodeBytes compresses whenever the level is -1 or above, whatever the flags say; the flag is
  // set here so that the two agree.
  record.flags |= compressedFlag;
  return record;
}

rPluginNode tPluginBuilder::group(const char *label, quint32 type, std::vector<rPluginNode> children) {
  rPluginNode n;
  n.grup = true;
  n.sig = label;
  n.grupType = type;
  n.children = std::move(children);
  return n;
}

rPluginNode tPluginBuilder::group(quint32 label, quint32 type, std::vector<rPluginNode> children) {
  rPluginNode n = group("", type, std::move(children));
  // A numeric label is written as its four little-endian bytes in place of a text.
  n.sig = tB::le32(label);
  return n;
}

tPluginBuilder::tPluginBuilder(bool localized) {
  // The TES4 record has form ID 0 and carries the localized flag when asked.
  tes4 = record("TES4", 0, {}, localized ? localizedFlag : 0);
}

tPluginBuilder &tPluginBuilder::add(rPluginNode node) {
  nodes.push_back(std::move(node));
  return *this;
}

tPluginBuilder &tPluginBuilder::tes4Fields(std::vector<rPluginField> fields) {
  ownTes4Fields = std::move(fields);
  return *this;
}

QByteArray tPluginBuilder::le16(quint16 v) {
  QByteArray b(2, '\0');
  b[0] = char(v & 0xFF);
  b[1] = char(v >> 8);
  return b;
}

QByteArray tPluginBuilder::fieldBytes(const rPluginField &f) {
  QByteArray out;
  // Data over 65535 bytes does not fit the 16-bit size, so an XXXX field holding the 4-byte size
  // comes first, and the field's own size is written as 0 unless overridden.
  const bool big = f.data.size() > 0xFFFF;
  if (big)
    out += "XXXX" + le16(4) + tB::le32(quint32(f.data.size()));
  out += sig4(f.sig);
  out += le16(f.sizeOverride.value_or(big ? 0 : quint16(f.data.size())));
  out += f.data;
  return out;
}

QByteArray tPluginBuilder::nodeBytes(const rPluginNode &n) {
  QByteArray out;
  if (n.grup) {
    QByteArray inner;
    for (const rPluginNode &c : n.children)
      inner += nodeBytes(c);
    // A group's size counts its 24-byte header plus its children, e.g. a single 30-byte record
    // inside gives 54.
    out += "GRUP" + tB::le32(n.sizeOverride.value_or(quint32(24 + inner.size())));
    out += sig4(n.sig) + tB::le32(n.grupType) + QByteArray(8, '\0');
    return out + inner;
  }
  QByteArray data;
  // Raw data is written unchanged: it is neither built from fields nor compressed, even when a
  // level is set.
  if (n.rawData) {
    data = *n.rawData;
  } else {
    for (const rPluginField &f : n.fields)
      data += fieldBytes(f);
    if (n.level >= -1)
      data = tB::le32(n.declaredOriginal.value_or(quint32(data.size()))) + tB::zlibCompress(data, n.level);
  }
  out += sig4(n.sig) + tB::le32(n.sizeOverride.value_or(quint32(data.size())));
  // The record header is 24 bytes: signature, data size, flags, form ID, then eight zero bytes.
  out += tB::le32(n.flags) + tB::le32(n.formID) + tB::le32(0) + le16(0) + le16(0);
  return out + data;
}

QByteArray tPluginBuilder::build() const {
  rPluginNode head = tes4;
  // Fields given through tes4Fields replace the default HEDR entirely.
  if (ownTes4Fields) {
    head.fields = *ownTes4Fields;
  } else {
    // HEDR: version 1.7 as a float, the number of records and groups, the next object ID.
    head.fields = {
        field("HEDR", tB::fromHex("9a99d93f") + tB::le32(quint32(countNodes(nodes))) + tB::le32(0x800))};
  }
  QByteArray out = nodeBytes(head);
  for (const rPluginNode &n : nodes)
    out += nodeBytes(n);
  return out;
}
