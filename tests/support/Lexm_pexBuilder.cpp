/*
 * Serialises the description into compiled-script bytes. build writes the body first, interning
 * each name through index as it goes. It then puts the header and string table in front, so the
 * table already holds every name the body used. Strings carry big-endian 16-bit lengths, while
 * flags, time and game id go through putLe as stored. bodyStart remembers where the body began in
 * the last build.
 */
#include "support/Lexm_pexBuilder.h"

#include "support/Lexm_byteWriters.h"

#include <cstring>

namespace {

// A big-endian 16-bit byte count, then the bytes with no terminator.
void wstr(QByteArray &b, const QByteArray &s) {
  putBe16(b, quint16(s.size()));
  b.append(s);
}

} // namespace

QByteArray tPexBuilder::fromHex(const char *hex) {
  QByteArray compact(hex);
  // Spaces and newlines are dropped so that hex can be written in readable groups over several
  // lines.
  compact.replace(' ', QByteArray());
  compact.replace('\n', QByteArray());
  return QByteArray::fromHex(compact);
}

quint16 tPexBuilder::addString(const QByteArray &utf8) {
  strings.push_back(utf8);
  // The index is the text's position in the table; unlike index(), this appends a duplicate again.
  return quint16(strings.size() - 1);
}

quint16 tPexBuilder::index(const QByteArray &utf8) {
  // A linear search returns the first equal text, so repeated names share one index: two uses of
  // the same type name both get the index of its first entry.
  for (size_t i = 0; i < strings.size(); ++i)
    if (strings[i] == utf8)
      return quint16(i);
  return addString(utf8);
}

void tPexBuilder::name(QByteArray &b, const QByteArray &text) {
  putBe16(b, index(text));
}

void tPexBuilder::value(QByteArray &b, const tPexValueDef &v) {
  b.append(char(v.type));
  switch (v.type) {
  case 1:
  case 2:
    // Identifiers and strings both write a table index; an explicit index is written as given and
    // adds no text.
    putBe16(b, v.index ? *v.index : index(v.text));
    break;
  case 3:
    putBe32(b, quint32(v.i));
    break;
  case 4: {
    quint32 bits;
    // memcpy takes the float's raw bits, so they are written as they are instead of being
    // converted to an integer value.
    std::memcpy(&bits, &v.f, 4);
    putBe32(b, bits);
    break;
  }
  case 5:
    b.append(char(v.b ? 1 : 0));
    break;
  // Types outside 1 to 5 write the type byte only.
  default:
    break;
  }
}

void tPexBuilder::function(QByteArray &b, const tPexFuncDef &f, bool named) {
  // Property handlers are written without a name, state functions with one.
  if (named)
    name(b, f.name);
  name(b, f.rtype);
  name(b, f.doc);
  putLe(b, f.uflags, 4);
  b.append(char(f.flags));
  // Parameters and locals share one layout: a count, then name and type index pairs.
  for (const auto *list : {&f.params, &f.locals}) {
    putBe16(b, quint16(list->size()));
    for (const auto &[n, t] : *list) {
      name(b, n);
      name(b, t);
    }
  }
  putBe16(b, quint16(f.code.size()));
  for (const tPexInstrDef &op : f.code) {
    // Each instruction is its opcode followed by its arguments; no argument count is written here.
    b.append(char(op.code));
    for (const tPexValueDef &v : op.args)
      value(b, v);
  }
}

QByteArray tPexBuilder::build() {
  QByteArray body;
  body.append(char(debugFlag));
  // Debug entries are written only when debugFlag is exactly 1; any other value writes the flag
  // byte alone.
  if (debugFlag == 1) {
    putLe(body, 0x5D0D1D09, 8);
    putBe16(body, quint16(debugEntries.size()));
    for (const tPexDebugEntry &e : debugEntries) {
      name(body, e.object);
      name(body, e.state);
      name(body, e.function);
      body.append(char(e.type));
      putBe16(body, quint16(e.lines.size()));
      for (quint16 l : e.lines)
        putBe16(body, l);
    }
  }
  putBe16(body, quint16(userFlags.size()));
  for (const auto &[n, bit] : userFlags) {
    name(body, n);
    body.append(char(bit));
  }
  putBe16(body, quint16(objects.size()));
  for (const tPexObjectDef &o : objects) {
    name(body, o.name);
    // Each object's data is built apart so that its size can go in front of it; the size counts
    // its own four bytes, e.g. 20 data bytes give 24.
    QByteArray data;
    name(data, o.parent);
    name(data, o.doc);
    putLe(data, o.userFlags, 4);
    name(data, o.autoState);
    putBe16(data, quint16(o.vars.size()));
    for (const tPexVarDef &v : o.vars) {
      name(data, v.name);
      name(data, v.type);
      putLe(data, v.uflags, 4);
      value(data, v.init);
    }
    putBe16(data, quint16(o.props.size()));
    for (const tPexPropDef &p : o.props) {
      name(data, p.name);
      name(data, p.type);
      name(data, p.doc);
      putLe(data, p.uflags, 4);
      data.append(char(p.flags));
      // The flag value 4 adds the auto variable's name. The read handler is written only when
      // value 1 is set and 4 is clear, and the write handler only when value 2 is set and 4 is
      // clear.
      if (p.flags & 4)
        name(data, p.autoVar);
      if ((p.flags & 5) == 1)
        function(data, p.read, false);
      if ((p.flags & 6) == 2)
        function(data, p.write, false);
    }
    putBe16(data, quint16(o.states.size()));
    for (const tPexStateDef &s : o.states) {
      name(data, s.name);
      putBe16(data, quint16(s.funcs.size()));
      for (const tPexFuncDef &f : s.funcs)
        function(data, f, true);
    }
    putBe32(body, quint32(data.size() + 4));
    body.append(data);
  }
  body.append(trailing);

  // The header is assembled after the body so that the string table already holds every name the
  // body interned.
  QByteArray file = fromHex("FA57C0DE");
  file.append(char(major));
  file.append(char(minor));
  putLe(file, gameId, 2);
  putLe(file, time, 8);
  wstr(file, source);
  wstr(file, user);
  wstr(file, machine);
  // countOverride writes a count that can disagree with the table, which still holds every string.
  putBe16(file, countOverride ? *countOverride : quint16(strings.size()));
  for (const QByteArray &s : strings)
    wstr(file, s);
  // Offset just past the header and string table, where the body starts.
  lastBodyStart = file.size();
  file.append(body);
  return file;
}
