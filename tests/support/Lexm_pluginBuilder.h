#pragma once
// Builds plugin bytes for tests, fuzz seeds and the benchmark: a TES4 record, groups of any
// type and depth, records with fields, XXXX fields for long data, zlib-compressed records at
// any level, the localized flag, and damage through explicit size overrides. It writes the
// format from its own code (only fromHex, le32 and zlib are shared with the archive
// builder) and is pinned by a hand-written golden plugin.
#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

struct rPluginField {
  QByteArray sig;
  QByteArray data;
  std::optional<quint16> sizeOverride; // the 16-bit size written instead of the true one
};

struct rPluginNode {
  bool grup = false;
  QByteArray sig; // records: the signature; groups: the label (4 bytes)
  quint32 grupType = 0;
  quint32 flags = 0;  // records only
  quint32 formID = 0; // records only
  std::vector<rPluginField> fields;
  std::vector<rPluginNode> children;
  int level = -2;                          // >= -1: compressed at this zlib level (-1 default)
  std::optional<quint32> declaredOriginal; // compressed: the size written before the stream
  std::optional<QByteArray> rawData;       // the record's data as given, fields ignored
  std::optional<quint32> sizeOverride;     // the header's size written instead of the true one
};

class tPluginBuilder {
public:
  static constexpr quint32 localizedFlag = 0x80;
  static constexpr quint32 compressedFlag = 0x40000;

  // A text field: Latin-1 bytes and a NUL.
  static rPluginField text(const char *sig, const QByteArray &text);
  static rPluginField field(const char *sig, const QByteArray &data);
  static rPluginNode record(const char *sig, quint32 formID, std::vector<rPluginField> fields,
                            quint32 flags = 0);
  // The record compressed at a zlib level (1 fastest, 9 best, -1 default).
  static rPluginNode compressed(rPluginNode record, int level);
  static rPluginNode group(const char *label, quint32 type, std::vector<rPluginNode> children);
  static rPluginNode group(quint32 label, quint32 type, std::vector<rPluginNode> children);

  explicit tPluginBuilder(bool localized = false);
  tPluginBuilder &add(rPluginNode node);
  // The TES4 record's own fields (default: a HEDR with the record and group count).
  tPluginBuilder &tes4Fields(std::vector<rPluginField> fields);
  QByteArray build() const;

  // The bytes of one node as the file holds them.
  static QByteArray nodeBytes(const rPluginNode &n);
  // A data field over 65535 bytes comes out as XXXX and the field with size 0.
  static QByteArray fieldBytes(const rPluginField &f);
  static QByteArray le16(quint16 v);

private:
  rPluginNode tes4;
  std::optional<std::vector<rPluginField>> ownTes4Fields;
  std::vector<rPluginNode> nodes;
};
