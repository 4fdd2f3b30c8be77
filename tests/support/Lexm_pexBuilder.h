#pragma once
// Builds compiled-script bytes for tests from a small description of the body. It writes raw
// bytes with the fixtures' own byte writers (support/Lexm_byteWriters.h), so the reader cannot
// lean on shared code to hide a mistake. Strings enter the table in the order of their first use (texts given
// to addString first), unless a value names an index outright.
#include <QByteArray>
#include <QList>
#include <optional>
#include <utility>
#include <vector>

struct tPexValueDef {
  quint8 type = 0;
  QByteArray text;              // identifier or string
  std::optional<quint16> index; // an index written as it stands (a bad one, say)
  qint32 i = 0;
  float f = 0;
  bool b = false;

  static tPexValueDef none() { return {}; }
  static tPexValueDef id(const QByteArray &t) { return {1, t, {}, 0, 0, false}; }
  static tPexValueDef str(const QByteArray &t) { return {2, t, {}, 0, 0, false}; }
  static tPexValueDef integer(qint32 v) { return {3, {}, {}, v, 0, false}; }
  static tPexValueDef flt(float v) { return {4, {}, {}, 0, v, false}; }
  static tPexValueDef boolean(bool v) { return {5, {}, {}, 0, 0, v}; }
  // A type the format does not define: the type byte only.
  static tPexValueDef raw(quint8 type) { return {type, {}, {}, 0, 0, false}; }
  static tPexValueDef at(quint8 type, quint16 index) { return {type, {}, index, 0, 0, false}; }
};

struct tPexInstrDef {
  quint8 code = 0;
  std::vector<tPexValueDef> args; // fixed arguments, then a call's further ones
};

struct tPexFuncDef {
  QByteArray name; // unused for property handlers
  QByteArray rtype = "None";
  QByteArray doc;
  quint32 uflags = 0;
  quint8 flags = 0;
  std::vector<std::pair<QByteArray, QByteArray>> params; // name, type
  std::vector<std::pair<QByteArray, QByteArray>> locals;
  std::vector<tPexInstrDef> code;
};

struct tPexVarDef {
  QByteArray name;
  QByteArray type = "String";
  quint32 uflags = 0;
  tPexValueDef init;
};

struct tPexPropDef {
  QByteArray name;
  QByteArray type = "Int";
  QByteArray doc;
  quint32 uflags = 0;
  quint8 flags = 0;
  QByteArray autoVar;
  tPexFuncDef read;  // written when flags & 5 == 1
  tPexFuncDef write; // written when flags & 6 == 2
};

struct tPexStateDef {
  QByteArray name;
  std::vector<tPexFuncDef> funcs;
};

struct tPexObjectDef {
  QByteArray name = "MyScript";
  QByteArray parent = "Quest";
  QByteArray doc;
  quint32 userFlags = 0; // written as stored (little-endian)
  QByteArray autoState;
  std::vector<tPexVarDef> vars;
  std::vector<tPexPropDef> props;
  std::vector<tPexStateDef> states;
};

struct tPexDebugEntry {
  QByteArray object, state, function;
  quint8 type = 0;
  std::vector<quint16> lines;
};

class tPexBuilder {
public:
  quint8 major = 3, minor = 2;
  quint16 gameId = 1;          // written as stored
  quint64 time = 0x585D0D1D09; // written as stored
  QByteArray source = "MyScript.psc", user = "someone", machine = "PC";
  quint8 debugFlag = 0; // 1 writes debugEntries
  std::vector<tPexDebugEntry> debugEntries;
  std::vector<std::pair<QByteArray, quint8>> userFlags;
  std::vector<tPexObjectDef> objects;
  std::optional<quint16> countOverride; // a string count that lies
  QByteArray trailing;                  // bytes after the last object

  // Puts a text in the table now (so its index is known); returns the index.
  quint16 addString(const QByteArray &utf8);
  // The index a text has or will have in the built table (adds it when new).
  quint16 index(const QByteArray &utf8);

  QByteArray build();
  qsizetype stringCount() const { return qsizetype(strings.size()); }
  // Offset of the first byte after the string table in the last build.
  qsizetype bodyStart() const { return lastBodyStart; }

  static QByteArray fromHex(const char *hex);

private:
  void value(QByteArray &b, const tPexValueDef &v);
  void function(QByteArray &b, const tPexFuncDef &f, bool named);
  void name(QByteArray &b, const QByteArray &text);

  std::vector<QByteArray> strings;
  qsizetype lastBodyStart = 0;
};
