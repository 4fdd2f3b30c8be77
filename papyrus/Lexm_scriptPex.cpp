// The compiled-script reader and the translatable-string rule it applies while it reads.
#include "papyrus/Lexm_scriptPex.h"

#include "core/Lexm_files.h"
#include "core/Lexm_host.h"
#include "core/Lexm_log.h"
#include "core/Lexm_resText.h"
#include "core/Lexm_text.h"
#include "papyrus/Lexm_pexShownText.h"

#include <QFile>
#include <QScopeGuard>
#include <algorithm>
#include <cstring>
#include <span>
#include <tuple>
#include <utility>

ePexError::ePexError(const QString &detailKey)
    : eUiTextError(QStringLiteral("fbk_pexError")), detail(detailKey) {}
ePexError::~ePexError() = default;

QString pexErrorText(const eUiTextError &e) {
  if (const auto *pe = dynamic_cast<const ePexError *>(&e))
    return getResFmt(pe->textKey(), {getRes(pe->detailKey())});
  return getRes(e.textKey());
}

QString TpexFunc::getReturnType() const {
  return rtype == QLatin1String("None") ? QString() : rtype + u' ';
}

void pexReset(tPexScript &script) {
  script = tPexScript();
}

quint16 pexReadU16(tByteReader &r) {
  return r.u16be();
}
quint32 pexReadU32(tByteReader &r) {
  return r.u32be();
}
float pexReadF32(tByteReader &r) {
  return r.f32be();
}

QString pexReadString(tByteReader &r, QByteArray *raw) {
  const quint16 n = r.u16be();
  const char *bytes = r.take(n);
  if (raw)
    *raw = QByteArray(bytes, n);
  return QString::fromUtf8(bytes, n);
}

bool pexIsValidIndex(const tPexScript &script, quint32 i) {
  return quint16(i) < script.pexStringTable.size();
}

void pexUseAsName(tPexScript &script, quint32 i) {
  if (!pexIsValidIndex(script, i))
    throw ePexError(QStringLiteral("fbk_pexErrorDetail2"));
  script.pexStringTable[quint16(i)].auth = false;
}

namespace {

bool onList(const QStringList &sorted, const QString &name) {
  const auto it = std::lower_bound(sorted.begin(), sorted.end(), name,
                                   [](const QString &a, const QString &b) { return compareText(a, b) < 0; });
  return it != sorted.end() && compareText(*it, name) == 0;
}

void insertIfAbsent(QStringList &sorted, const QString &name) {
  const auto it = std::lower_bound(sorted.begin(), sorted.end(), name,
                                   [](const QString &a, const QString &b) { return compareText(a, b) < 0; });
  if (it == sorted.end() || compareText(*it, name) != 0)
    sorted.insert(it, name);
}

const QString dashLine = QString(41, u'-');

// Fixed argument counts by instruction code (0 to 35).
constexpr quint8 fixedArgCounts[36] = {0, 3, 3, 3, 3, 3, 3, 3, 3, 3, 2, 2, 2, 2, 2, 3, 3, 3,
                                       3, 3, 1, 2, 2, 4, 3, 4, 1, 3, 3, 3, 2, 2, 3, 3, 4, 4};
constexpr quint8 opAssign = 13;
constexpr quint8 opCompareFirst = 15;
constexpr quint8 opCompareLast = 19;
constexpr quint8 opCallFirst = 23; // method, parent and static calls: 23 to 25
constexpr quint8 opCallLast = 25;
constexpr quint8 opCodeCount = 36;

constexpr size_t fixedArgMax = 4;

// Appends to a tPexArray through a cursor held in locals: the array hands out room ahead and
// takes in what was written when the sink ends, also on an error. An append is then a store
// and an increment the compiler keeps in registers.
template <class T> class tAppendSink {
public:
  tAppendSink(tPexArray<T> &a, size_t ahead) : a(a), used(a.size()) {
    a.room(ahead);
    p = a.data();
    cap = a.capacity();
  }
  ~tAppendSink() { a.setWrittenSize(used); }
  tAppendSink(const tAppendSink &) = delete;
  tAppendSink &operator=(const tAppendSink &) = delete;

  // Room for n more appends.
  void ensure(size_t n) {
    if (cap - used < n)
      std::tie(p, cap) = grow(a, used, n);
  }
  void append(const T &value) { ::new (static_cast<void *>(p + used++)) T(value); } // after ensure
  size_t size() const { return used; }
  const T *data() const { return p; }

private:
  // Takes and gives plain values, so that the cursor never leaves the caller's registers.
  Q_NEVER_INLINE static std::pair<T *, size_t> grow(tPexArray<T> &a, size_t used, size_t n) {
    a.setWrittenSize(used);
    a.room(n);
    return {a.data(), a.capacity()};
  }

  tPexArray<T> &a;
  T *p;
  size_t used;
  size_t cap;
};

// Where a typed value is used: the variable it is assigned to (v), whether a literal loses its
// offer (c; a call's fixed identifiers are its names, looked up once its fixed arguments are
// read), whether it is compared (k).
struct rRuleContext {
  int v = -1;
  bool c = false;
  bool k = false;
};

// pexCallIsListed once onNameList covers the table; inline, as the reader asks it for every call.
Q_ALWAYS_INLINE bool callIsListed(tPexScript &script, std::span<const TpexVarData> fixedArgs,
                                  const QStringList &noTransProcs) {
  for (const TpexVarData &d : fixedArgs) {
    if (d.ident != pexIdentifier || d.index >= script.pexStringTable.size())
      continue;
    qint8 &mark = script.onNameList[d.index];
    if (mark < 0)
      mark = onList(noTransProcs, script.pexStringTable[d.index].s) ? 1 : 0;
    if (mark)
      return true;
  }
  return false;
}

class tPexReader {
public:
  tPexReader(tPexScript &script, tByteReader &r, const QStringList &procs) : sc(script), r(r), procs(procs) {}

  void parseBody() {
    const quint8 debugFlag = r.u8();
    if (debugFlag == 1)
      parseDebugInfo();
    parseUserFlags();
    parseObjects();
    pexApplyAssignPairs(sc);
  }

private:
  [[noreturn]] Q_NEVER_INLINE static void badIndex() {
    throw ePexError(QStringLiteral("fbk_pexErrorDetail2"));
  }
  [[noreturn]] Q_NEVER_INLINE static void badCode() {
    throw ePexError(QStringLiteral("fbk_pexErrorDetail1"));
  }

  // pexUseAsName and pexIsValidIndex, inline: they run for nearly every value read.
  static rPex &valid(std::span<rPex> table, quint16 i) {
    if (i >= table.size())
      badIndex();
    return table[i];
  }
  rPex &valid(quint16 i) { return valid(sc.pexStringTable, i); }
  const QString &name(quint16 i) {
    rPex &e = valid(i);
    e.auth = false;
    return e.s;
  }
  const QString &readName() { return name(r.u16be()); }

  void parseDebugInfo() {
    r.skip(8); // modification time
    const quint16 count = r.u16be();
    sc.pexFeedback.header << dashLine << QStringLiteral("debugTableCount: %1").arg(count);
    for (quint16 e = 0; e < count; ++e) {
      readName(); // object
      readName(); // state
      readName(); // function
      r.skip(1);  // function type
      const quint16 lines = r.u16be();
      r.skip(2 * qsizetype(lines));
    }
  }

  void parseUserFlags() {
    const quint16 count = r.u16be();
    QStringList &header = sc.pexFeedback.header;
    header << dashLine << QStringLiteral("userFlagsCount: %1").arg(count);
    // One line per flag: a flood of flags naming one long string is the header's whole size.
    tPexTextRoom room = tPexTextRoom::forHeader(sc.fileSize);
    for (quint16 f = 0; f < count; ++f) {
      const QString &flagName = readName();
      const quint8 bit = r.u8();
      if (room.spent())
        continue;
      const QString line = QStringLiteral("\t%1 %2").arg(pexShownText(flagName)).arg(bit);
      header << (room.take(line.size()) ? line : pexCutLine());
    }
  }

  void parseObjects() {
    const quint16 count = r.u16be();
    for (quint16 o = 0; o < count; ++o) {
      auto obj = std::make_unique<TpexObject>();
      obj->name = readName();
      TpexObject &ob = *obj;
      sc.pexObjects.push_back(std::move(obj));
      readObjectData(ob);
    }
  }

  void readObjectData(TpexObject &ob) {
    r.u32be(); // size of the object's data, not needed
    ob.parentClassName = readName();
    ob.docString = readName();
    ob.userFlags = r.u32();
    ob.autoStateName = readName();

    const quint16 vars = r.u16be();
    for (quint16 i = 0; i < vars; ++i)
      readVariable(ob.variables.emplace_back());
    progress();

    const quint16 props = r.u16be();
    for (quint16 i = 0; i < props; ++i) {
      readProperty(ob.properties.emplace_back());
      progress();
    }

    const quint16 states = r.u16be();
    for (quint16 i = 0; i < states; ++i) {
      TPexState &st = ob.states.emplace_back();
      st.name = readName();
      const quint16 funcs = r.u16be();
      for (quint16 f = 0; f < funcs; ++f)
        readFunction(true, st.func.emplace_back());
      progress();
    }
  }

  void readVariable(TpexVar &var) {
    const quint16 nameIndex = r.u16be();
    var.name = name(nameIndex);
    var.vType = readName();
    var.flag = r.u32();
    var.data = readVarData(r, sc.pexStringTable, {nameIndex, false, false});
  }

  void readProperty(TpexProp &p) {
    p.name = readName();
    p.pType = readName();
    p.docString = readName();
    p.uflags = r.u32();
    p.flags = r.u8();
    if (p.flags & pexPropAutoVar)
      p.autoVarName = readName();
    if ((p.flags & (pexPropAutoVar | pexPropRead)) == pexPropRead) {
      p.readHandler = std::make_unique<TpexFunc>();
      readFunction(false, *p.readHandler);
    }
    if ((p.flags & (pexPropAutoVar | pexPropWrite)) == pexPropWrite) {
      p.writeHandler = std::make_unique<TpexFunc>();
      readFunction(false, *p.writeHandler);
    }
  }

  void readVarTypes(std::vector<TpexVarType> &list) {
    const quint16 count = r.u16be();
    for (quint16 i = 0; i < count; ++i) {
      TpexVarType &vt = list.emplace_back();
      vt.name = readName();
      vt.vType = readName();
    }
  }

  void readFunction(bool named, TpexFunc &f) {
    if (named)
      f.name = readName();
    f.rtype = readName();
    f.docString = readName();
    f.uflags = r.u32();
    f.flags = r.u8();
    readVarTypes(f.params);
    readVarTypes(f.locals);
    readInstructions(f, r.u16be());
  }

  // The instructions are nearly all of a big script. They are read through a copy of the
  // reader, a view of the table and two sinks that nothing else can reach, so that the
  // compiler keeps them in registers instead of reloading each around every value stored; r
  // follows the copy on the way out, also when an error leaves.
  void readInstructions(TpexFunc &f, quint16 count) {
    // Each instruction takes at least its code byte and each argument its type byte, so a
    // lying count cannot size more than the bytes left; four covers every fixed list.
    const size_t left = size_t(r.remaining());
    {
      tAppendSink<TpexOp> ops(f.instructions, std::min<size_t>(count, left));
      tAppendSink<TpexVarData> args(f.args, std::min<size_t>(size_t(count) * 4, left));
      tByteReader in = r;
      const auto follow = qScopeGuard([&] { r = in; });
      const std::span<rPex> table(sc.pexStringTable);
      for (quint16 i = 0; i < count; ++i)
        readInstruction(in, table, ops, args);
    }
    // Instructions of few arguments leave much of the room unused: a file full of them must
    // not hold several times its size.
    f.args.shrinkWhenSparse();
  }

  Q_ALWAYS_INLINE void readInstruction(tByteReader &in, std::span<rPex> table, tAppendSink<TpexOp> &ops,
                                       tAppendSink<TpexVarData> &args) {
    const quint8 code = in.u8();
    if (code >= opCodeCount)
      badCode();
    const quint8 fixed = fixedArgCounts[code];
    const bool isCall = code >= opCallFirst && code <= opCallLast;
    rRuleContext ctx;
    ctx.c = isCall || code == opAssign;
    ctx.k = code >= opCompareFirst && code <= opCompareLast;
    args.ensure(fixedArgMax);
    const size_t first = args.size();
    TpexVarData last;
    for (quint8 a = 0; a < fixed; ++a) {
      last = readVarData(in, table, ctx);
      if (code == opAssign && last.ident == pexIdentifier)
        ctx.v = last.index;
      args.append(last);
    }
    // A call's last fixed argument counts its further arguments when it is an integer.
    const qint32 further = isCall && last.ident == pexInteger ? last.intValue : 0;
    if (further > 0) {
      const bool listed = callIsListed(sc, std::span(args.data() + first, fixed), procs);
      const rRuleContext argCtx{-1, listed, false};
      // Each value takes at least its type byte: a lying count cannot size more.
      args.ensure(size_t(std::min<qsizetype>(further, in.remaining())));
      for (qint32 a = 0; a < further; ++a) {
        const TpexVarData d = readVarData(in, table, argCtx);
        if (listed && d.ident == pexIdentifier && !sc.addedToListedVars[d.index]) {
          sc.addedToListedVars[d.index] = true;
          insertIfAbsent(sc.pexListedVarNames, table[d.index].s);
        }
        args.append(d);
      }
    }
    ops.ensure(1);
    ops.append(TpexOp{code, quint32(first), quint32(args.size() - first)});
    // The bar follows the position; a step per instruction would cost more than the read.
    if (in.pos() - progressAt >= progressStep)
      progress(in.pos());
  }

  void progress() { progress(r.pos()); }
  void progress(qsizetype at) {
    progressAt = at;
    host().setProgressPos(int(at));
  }

  // One typed value under the rule.
  Q_ALWAYS_INLINE TpexVarData readVarData(tByteReader &in, std::span<rPex> table, const rRuleContext &ctx) {
    TpexVarData d;
    d.ident = in.u8();
    switch (d.ident) {
    case pexIdentifier:
      d.index = in.u16be();
      valid(table, d.index).auth = false;
      break;
    case pexString: {
      d.index = in.u16be();
      rPex &e = valid(table, d.index);
      if (ctx.v != -1) {
        sc.pexPairVars.push_back(quint16(ctx.v));
        sc.pexPairLiterals.push_back(d.index);
      } else if (ctx.c) {
        e.auth = false;
      }
      if (ctx.k)
        e.warn = true;
      break;
    }
    case pexInteger:
      d.intValue = in.i32be();
      break;
    case pexFloat:
      d.floatValue = in.f32be();
      break;
    case pexBool:
      d.boolValue = in.u8() != 0;
      break;
    default: // none, or a type the format does not define: its type byte only
      break;
    }
    return d;
  }

  static constexpr qsizetype progressStep = 16 * 1024;
  tPexScript &sc;
  tByteReader &r;
  const QStringList &procs;
  qsizetype progressAt = 0;
};

} // namespace

bool pexCallIsListed(tPexScript &script, std::span<const TpexVarData> fixedArgs,
                     const QStringList &noTransProcs) {
  if (script.onNameList.size() < script.pexStringTable.size())
    script.onNameList.resize(script.pexStringTable.size(), -1);
  return callIsListed(script, fixedArgs, noTransProcs);
}

void pexApplyAssignPairs(tPexScript &script) {
  const size_t n = std::min(script.pexPairVars.size(), script.pexPairLiterals.size());
  std::vector<qint8> listed(script.pexStringTable.size(), -1);
  for (size_t p = 0; p < n; ++p) {
    rPex &literal = script.pexStringTable[script.pexPairLiterals[p]];
    if (!literal.auth)
      continue;
    qint8 &mark = listed[script.pexPairVars[p]];
    if (mark < 0)
      mark = onList(script.pexListedVarNames, script.pexStringTable[script.pexPairVars[p]].s) ? 1 : 0;
    if (mark)
      literal.auth = false;
  }
}

bool pexParse(tPexScript &script, const QByteArray &bytes, const QStringList &noTransProcs) {
  host().setProgressMax(int(std::min<qsizetype>(bytes.size(), INT_MAX)));
  static const char magic[4] = {'\xFA', '\x57', '\xC0', '\xDE'};
  if (bytes.size() < 4 || std::memcmp(bytes.constData(), magic, 4) != 0)
    return false;
  script.fileSize = bytes.size();
  tByteReader r(bytes);
  try {
    r.skip(4);
    const quint8 major = r.u8();
    const quint8 minor = r.u8();
    const quint16 gameId = r.u16();
    const quint64 time = r.u64();
    QStringList &header = script.pexFeedback.header;
    header << QString::asprintf("PapyrusVersion: %d.%d - %.4X - (TimeData: %.16llX)", major, minor, gameId,
                                static_cast<unsigned long long>(time));
    header << QStringLiteral("Script: %1").arg(pexShownText(pexReadString(r)));
    pexReadString(r); // user name
    pexReadString(r); // machine name
    const quint16 count = r.u16be();
    header << QStringLiteral("StringTableCount: %1").arg(count);
    script.pexHead = bytes.left(r.pos());
    script.pexStringTable.reserve(std::min<qsizetype>(count, r.remaining() / 2));
    while (!r.atEnd() && script.pexStringTable.size() < count) {
      rPex e;
      e.s = pexReadString(r, &e.raw);
      script.pexStringTable.push_back(std::move(e));
    }
    script.pexTail = bytes.mid(r.pos());
  } catch (const eUiTextError &e) {
    // A script that cannot be loaded leaves nothing behind that could be offered or written.
    pexReset(script);
    addLog(pexErrorText(e), true, mbOk);
    return false;
  }

  script.onNameList.assign(script.pexStringTable.size(), -1);
  script.addedToListedVars.assign(script.pexStringTable.size(), false);
  tPexReader reader(script, r, noTransProcs);
  try {
    reader.parseBody();
    script.bodyComplete = true;
  } catch (const eUiTextError &e) {
    addLog(pexErrorText(e), true, mbOk);
    addLog(QStringLiteral("**Error** fStream.pos=%1").arg(r.pos()));
    // The flags gathered so far would still offer names read after the fault, and
    // translating a name breaks the script: nothing is offered, the file saves unchanged.
    for (rPex &e2 : script.pexStringTable)
      e2.auth = false;
  }
  return true;
}

bool pexLoadFile(tPexScript &script, const QString &fileName, const QStringList &noTransProcs) {
  QFile f(resolvePathNoCase(fileName));
  QByteArray bytes;
  if (f.open(QIODevice::ReadOnly))
    bytes = f.readAll();
  if (!f.isOpen() || f.error() != QFileDevice::NoError) {
    // Missing, refused or failing underneath: the file's content is not at fault.
    logReadFailure(fileName, openFailureCause(fileName, f.errorString()));
    return false;
  }
  try {
    return pexParse(script, bytes, noTransProcs);
  } catch (const std::exception &) { // out of memory: the parse raises nothing else
    logReadFailure(fileName, getRes(QStringLiteral("Fbk_EspNoMemory")));
    return false;
  }
}
