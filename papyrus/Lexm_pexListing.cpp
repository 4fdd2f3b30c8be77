/*
 * Produces the text listing of a loaded script and records, for every emitted line, the object it
 * shows. pexGenerateListing walks objects, variables, properties with their handler functions, and
 * states, and sends each line through tPexListingWriter. The writer appends a tpexObjLine to
 * pexFeedback.LineList and passes the text to a sink, within a budget taken from the file size.
 * pexInstructionText renders one instruction from its arguments and uses tPexLocalTypes to find a
 * local's declared type. pexFoldSignAt, pexToggleFold and pexJumpTarget read LineList back by
 * 1-based line number; a toggled flag shows only in the next generated listing.
 */
#include "papyrus/Lexm_pexListing.h"

#include "papyrus/Lexm_pexShownText.h"

namespace {

const QString dashLine = QString(41, u'-');

// The width is a minimum with zero padding: 10 at width 2 gives "0A", and wider values are not
// cut.
QString hexUpper(quint64 value, int width) {
  return QStringLiteral("%1").arg(value, width, 16, QLatin1Char('0')).toUpper();
}

// "%s = %s <op> %s" over a0, a1, a2.
QString binary(const QString &a0, const QString &a1, const char *op, const QString &a2) {
  return a0 + QStringLiteral(" = ") + a1 + QLatin1Char(' ') + QLatin1String(op) + QLatin1Char(' ') + a2;
}

// The value's text; a name or string in full, or shortened as the listing shows it.
QString valueText(const TpexVarData &d, const std::vector<rPex> &table, bool addEqual, bool shorten) {
  // With addEqual, a none value gives empty text and every other value gets "= ", so a variable
  // line shows no initialiser when it has no value.
  const QString prefix = addEqual ? QStringLiteral("= ") : QString();
  const auto shown = [&] { return shorten ? pexShownText(d.text(table)) : d.text(table); };
  switch (d.ident) {
  case pexNone:
    return addEqual ? QString() : QStringLiteral("none");
  case pexIdentifier:
    return prefix + shown();
  case pexString:
    return prefix + QLatin1Char('"') + shown() + QLatin1Char('"');
  case pexInteger:
    return prefix + QString::number(d.intValue);
  case pexFloat:
    // QString::asprintf formats in the C locale: always a ".".
    return prefix + QString::asprintf("%.4f", double(d.floatValue));
  case pexBool:
    return prefix + (d.boolValue ? QStringLiteral("True") : QStringLiteral("False"));
  default:
    return QString();
  }
}

} // namespace

// The listing form always shortens names and strings.
QString TpexVarData::getStrValue(const std::vector<rPex> &table, bool addEqual) const {
  return valueText(*this, table, addEqual, true);
}

QString pexFoldSign(bool open) {
  return open ? QStringLiteral("[-]") : QStringLiteral("[+]");
}

tPexListingWriter::tPexListingWriter(tPexScript &script, tPexLineSink sink)
    : sc(script), out(std::move(sink)), room(tPexTextRoom::forListing(script.fileSize)) {}

// Once the budget is spent, every later line is dropped without a trace in LineList or the sink.
void tPexListingWriter::add(quint8 kind, void *object, const QString &text) {
  if (room.spent())
    return;
  if (!room.take(text.size())) {
    // The last line says the listing was cut; it shows no object.
    kind = pexLinePlain;
    object = nullptr;
  }
  tpexObjLine line;
  line.init(kind, object);
  sc.pexFeedback.LineList.push_back(line);
  // Each line goes through pexLineMarks, so a CR, LF or NUL inside a string cannot split one
  // LineList entry over several view lines.
  out(room.spent() ? pexCutLine() : pexLineMarks(text));
}

// An operand index past the argument list renders as empty text instead of reading beyond it.
QString pexOperandText(const tPexScript &sc, std::span<const TpexVarData> args, size_t i) {
  return i < args.size() ? args[i].getStrValue(sc.pexStringTable, false) : QString();
}

// pexLineFull is checked before each operand is added, so the arguments already listed are kept
// and an ellipsis ends the text.
QString pexCallArgsText(const tPexScript &sc, std::span<const TpexVarData> args, size_t from) {
  QString r;
  for (size_t i = from; i < args.size(); ++i) {
    if (i > from)
      r += QStringLiteral(", ");
    if (pexLineFull(r))
      return r + QChar(0x2026);
    r += pexOperandText(sc, args, i);
  }
  return r;
}

// A "::NoneVar" destination means the result is discarded, so no "x = " is shown.
QString pexDestPrefix(const QString &name) {
  return name == QLatin1String("::NoneVar") ? QString() : name + QStringLiteral(" = ");
}

tPexLocalTypes::tPexLocalTypes(const std::vector<TpexVarType> &locals) : locals(locals) {}

// The name map is built lazily and only once. For duplicate names the first local is kept, and
// longest records the greatest name length for the quoted-string shortcut in typeOf.
void tPexLocalTypes::build() {
  if (built)
    return;
  built = true;
  byName.reserve(qsizetype(locals.size()));
  for (const TpexVarType &l : locals) {
    if (!byName.contains(l.name)) // the first local of a name wins
      byName.insert(l.name, l.vType);
    longest = qMax(longest, l.name.size());
  }
}

QString tPexLocalTypes::typeOfName(const QString &name) {
  build();
  return byName.value(name);
}

// The operand's rendered text is looked up as a local name. A missing operand looks up the empty
// name, and numbers, bools and none are looked up by their full, unshortened text.
QString tPexLocalTypes::typeOf(const tPexScript &sc, std::span<const TpexVarData> args, size_t i) {
  if (locals.empty())
    return QString();
  if (i >= args.size())
    return typeOfName(QString());
  const TpexVarData &d = args[i];
  if (!d.isText())
    return typeOfName(valueText(d, sc.pexStringTable, false, false));
  // Names and strings are looked up once per table index: a long one used by every
  // instruction is not hashed again each time.
  const quint32 key = quint32(d.ident) << 16 | d.index;
  const auto known = byIndex.constFind(key);
  if (known != byIndex.cend())
    return *known;
  build();
  QString type;
  const QString text = d.text(sc.pexStringTable);
  // A string's text is quoted: one longer than every name cannot match and is never built.
  if (d.ident == pexIdentifier)
    type = typeOfName(text);
  else if (text.size() + 2 <= longest)
    type = typeOfName(QLatin1Char('"') + text + QLatin1Char('"'));
  // Empty results are cached as well, so a text that matches no local is not looked up again.
  byIndex.insert(key, type);
  return type;
}

// The size goes in before the first "]": "Int[]" with "5" gives "Int[5]". A type without "]" is
// returned unchanged.
QString pexArrayTypeText(const QString &type, const QString &size) {
  const qsizetype at = type.indexOf(u']');
  if (at < 0)
    return type;
  QString r = type;
  r.insert(at, size);
  return r;
}

QString pexDocText(const QString &doc) {
  return doc.isEmpty() ? QString() : QLatin1Char('{') + pexShownText(doc) + QLatin1Char('}');
}

// This overload builds a new type cache for every call; the listing uses the other one so that all
// instructions of a function share one cache.
QString pexInstructionText(const tPexScript &sc, const TpexFunc &func, const TpexOp &op) {
  tPexLocalTypes types(func.locals);
  return pexInstructionText(sc, func, op, types);
}

QString pexInstructionText(const tPexScript &sc, const TpexFunc &func, const TpexOp &op,
                           tPexLocalTypes &types) {
  const std::span<const TpexVarData> args = func.argsOf(op);
  const auto a = [&](size_t i) { return pexOperandText(sc, args, i); };
  const auto localType = [&] { return pexShownText(types.typeOf(sc, args, 0)); };
  // Opcodes are grouped by how they render, and several numbers share a form; for example, 1, 2
  // and 27 all render as "+".
  switch (op.opCode) {
  case 0:
    return QStringLiteral("none");
  case 1:
  case 2:
  case 27:
    return binary(a(0), a(1), "+", a(2));
  case 3:
  case 4:
    return binary(a(0), a(1), "-", a(2));
  case 5:
  case 6:
    return binary(a(0), a(1), "*", a(2));
  case 7:
  case 8:
    return binary(a(0), a(1), "/", a(2));
  case 9:
    return binary(a(0), a(1), "mod", a(2));
  case 10:
    return a(0) + QStringLiteral(" = not ") + a(1);
  case 11:
  case 12:
    return a(0) + QStringLiteral(" = -") + a(1);
  case 13:
    return a(0) + QStringLiteral(" = ") + a(1);
  case 14:
    return binary(a(0), a(1), "as", localType());
  case 15:
    return binary(a(0), a(1), "==", a(2));
  case 16:
    return binary(a(0), a(1), "<", a(2));
  case 17:
    return binary(a(0), a(1), "<=", a(2));
  case 18:
    return binary(a(0), a(1), ">", a(2));
  case 19:
    return binary(a(0), a(1), ">=", a(2));
  case 20:
    return QStringLiteral("jump ") + a(0);
  case 21:
    return QStringLiteral("if ") + a(0) + QStringLiteral(" then jump ") + a(1);
  case 22:
    return QStringLiteral("if not ") + a(0) + QStringLiteral(" then jump ") + a(1);
  case 23: // call method: the count argument (3) is not shown
    return pexDestPrefix(a(2)) + a(1) + u'.' + a(0) + u'(' + pexCallArgsText(sc, args, 4) + u')';
  // Operand 0 is the method, 1 the destination, and the arguments start at 3.
  case 24: // call parent
    return pexDestPrefix(a(1)) + QStringLiteral("parent.") + a(0) + u'(' + pexCallArgsText(sc, args, 3) +
           u')';
  // Operand 0 is the class and 1 the method, the opposite order to call method.
  case 25: // call static
    return pexDestPrefix(a(2)) + a(0) + u'.' + a(1) + u'(' + pexCallArgsText(sc, args, 4) + u')';
  case 26:
    return QStringLiteral("return ") + a(0);
  // Operand 0 is the property, 1 the object and 2 the destination.
  case 28:
    return a(2) + QStringLiteral(" = ") + a(1) + u'.' + a(0);
  case 29:
    return a(1) + u'.' + a(0) + QStringLiteral(" = ") + a(2);
  case 30:
    // The array's type is operand 0's local type with the size a(1) placed in its brackets.
    return a(0) + QStringLiteral(" = new ") + pexArrayTypeText(localType(), a(1));
  case 31:
    return a(0) + QStringLiteral(" = ") + a(1) + QStringLiteral(".length");
  case 32:
    return a(0) + QStringLiteral(" = ") + a(1) + u'[' + a(2) + QStringLiteral("] ");
  case 33:
    return a(0) + u'[' + a(1) + QStringLiteral("] = ") + a(2);
  case 34:
    return a(1) + QStringLiteral(" = ") + a(0) + QStringLiteral(".find(") + a(2) + QStringLiteral(", ") +
           a(3) + u')';
  case 35:
    return a(1) + QStringLiteral(" = ") + a(0) + QStringLiteral(".rfind(") + a(2) + QStringLiteral(", ") +
           a(3) + u')';
  default:
    // An opcode 0x3F would give "unknown OpCode: 3F)".
    return QStringLiteral("unknown OpCode: ") + hexUpper(op.opCode, 2) + u')';
  }
}

// A null function, such as a missing property handler, emits nothing. Otherwise the header line
// always appears and carries the function pointer for toggling, the body only when open, and then
// a blank line.
void pexListFunction(tPexListingWriter &w, TpexFunc *func, const QString &indent) {
  if (!func)
    return;
  if (w.full())
    return;
  QString params;
  for (const TpexVarType &p : func->params) {
    if (!params.isEmpty())
      params += QStringLiteral(", ");
    if (pexLineFull(params)) {
      params += QChar(0x2026);
      break;
    }
    params += pexShownText(p.vType) + u' ' + pexShownText(p.name);
  }
  w.add(pexLineFunction, func,
        pexFoldSign(func->open) + indent + QStringLiteral(" function ") +
            pexShownText(func->getReturnType()) + pexShownText(func->name) + u'(' + params +
            QStringLiteral(")  ") + pexDocText(func->docString));
  if (func->open) {
    const QString inner = indent + u'\t';
    for (TpexVarType &l : func->locals) {
      if (w.full())
        return;
      w.add(pexLineLocal, &l,
            inner + QStringLiteral("local.") + pexShownText(l.vType) + u' ' + pexShownText(l.name));
    }
    // One type cache serves every instruction of this function.
    tPexLocalTypes types(func->locals);
    for (TpexOp &op : func->instructions) {
      if (w.full())
        return;
      w.add(pexLineInstruction, &op, inner + pexInstructionText(w.script(), *func, op, types));
    }
    w.add(pexLinePlain, nullptr, indent + QStringLiteral(" endFunction"));
  }
  w.add(pexLinePlain, nullptr, QString());
}

void pexGenerateListing(tPexScript &sc, QStringList &lines) {
  lines.clear();
  pexGenerateListing(sc, [&lines](const QString &line) { lines.append(line); });
}

// LineList is cleared first so that its indices match this run's lines, one entry per line the
// writer accepts.
void pexGenerateListing(tPexScript &sc, const tPexLineSink &sink) {
  tpexFeedbackData &fb = sc.pexFeedback;
  fb.clearLineList();
  tPexListingWriter w(sc, sink);
  const QStringList header = fb.header; // the writer appends to LineList, not to header
  for (const QString &h : header)
    w.add(pexLinePlain, nullptr, h);
  w.add(pexLinePlain, nullptr, dashLine);
  const QString tab = QStringLiteral("\t");
  const QString twoTabs = QStringLiteral("\t\t");
  for (const auto &obj : sc.pexObjects) {
    if (w.full())
      return;
    w.add(pexLinePlain, nullptr,
          QStringLiteral("objectName %1 extends %2")
              .arg(pexShownText(obj->name), pexShownText(obj->parentClassName)));
    w.add(pexLinePlain, nullptr,
          QStringLiteral("autoStateName: \"") + pexShownText(obj->autoStateName) + u'"');
    w.add(pexLinePlain, nullptr, QStringLiteral("flags: 0x") + hexUpper(obj->userFlags, 8));
    if (!obj->docString.isEmpty())
      w.add(pexLinePlain, nullptr, pexDocText(obj->docString));
    w.add(pexLinePlain, nullptr, dashLine);
    w.add(pexLineVarsHeader, nullptr,
          pexFoldSign(fb.varOpen) + QStringLiteral("vars [count: %1]").arg(obj->variables.size()));
    if (fb.varOpen) {
      // Numbering restarts at 00 for each object and is in hex, so the eleventh variable shows
      // "0A".
      quint64 i = 0;
      for (TpexVar &v : obj->variables) {
        if (w.full())
          return;
        w.add(pexLineVariable, &v,
              tab + hexUpper(i++, 2) + u' ' + pexShownText(v.vType) + u' ' + pexShownText(v.name) + u' ' +
                  v.data.getStrValue(sc.pexStringTable, true));
      }
    }
    w.add(pexLinePlain, nullptr, dashLine);
    w.add(pexLinePropsHeader, nullptr,
          pexFoldSign(fb.propOpen) + QStringLiteral("properties [count: %1]").arg(obj->properties.size()));
    if (fb.propOpen) {
      quint64 i = 0;
      for (TpexProp &p : obj->properties) {
        if (w.full())
          return;
        w.add(pexLineProperty, &p,
              tab + hexUpper(i++, 2) + u' ' + pexShownText(p.pType) + u' ' + pexShownText(p.name) + u' ' +
                  pexDocText(p.docString));
        if (!p.autoVarName.isEmpty())
          w.add(pexLinePlain, nullptr, tab + QStringLiteral("   autoVarName ") + pexShownText(p.autoVarName));
        pexListFunction(w, p.readHandler.get(), twoTabs);
        pexListFunction(w, p.writeHandler.get(), twoTabs);
      }
    }
    w.add(pexLinePlain, nullptr, dashLine);
    for (TPexState &st : obj->states) {
      if (w.full())
        return;
      w.add(pexLineState, &st,
            pexFoldSign(st.open) + QStringLiteral("state: \"") + pexShownText(st.name) + u'"');
      // A closed state shows only its header line, which carries the state pointer for toggling.
      if (st.open) {
        for (TpexFunc &f : st.func)
          pexListFunction(w, &f, tab);
        w.add(pexLinePlain, nullptr, QStringLiteral("   endState"));
      }
    }
  }
}

// CR, LF and NUL become the visible symbols U+240D, U+240A and U+2400, so a string holding them
// stays on one listing line.
QString pexLineMarks(QString text) {
  for (QChar &c : text) {
    if (c == u'\r')
      c = QChar(0x240D);
    else if (c == u'\n')
      c = QChar(0x240A);
    else if (c == u'\0')
      c = QChar(0x2400);
  }
  return text;
}

namespace {
// Lines are 1-based; 0, a negative number or a number past LineList's size gives null.
const tpexObjLine *lineAt(const tpexFeedbackData &fb, int line) {
  return line >= 1 && size_t(line) <= fb.LineList.size() ? &fb.LineList[size_t(line) - 1] : nullptr;
}
} // namespace

// Only a click in a column below 4 on a state, function, vars-header or props-header line counts
// as a hit on the fold sign.
bool pexFoldSignAt(const tpexFeedbackData &fb, int line, int column) {
  const tpexObjLine *l = lineAt(fb, line);
  if (!l || column >= 4)
    return false;
  switch (l->datatype) {
  case pexLineState:
  case pexLineFunction:
  case pexLineVarsHeader:
  case pexLinePropsHeader:
    return true;
  default:
    return false;
  }
}

bool pexToggleFold(tpexFeedbackData &fb, int line) {
  const tpexObjLine *l = lineAt(fb, line);
  if (!l)
    return false;
  // The cast follows datatype, which relies on add having recorded a pointer of the matching type
  // for that kind of line.
  switch (l->datatype) {
  case pexLineState: {
    TPexState *st = static_cast<TPexState *>(l->pdata);
    st->open = !st->open;
  }
    return true;
  case pexLineFunction: {
    TpexFunc *f = static_cast<TpexFunc *>(l->pdata);
    f->open = !f->open;
  }
    return true;
  case pexLineVarsHeader:
    fb.varOpen = !fb.varOpen;
    return true;
  case pexLinePropsHeader:
    fb.propOpen = !fb.propOpen;
    return true;
  // These lines report true but change no flag.
  case pexLineVariable:
  case pexLineProperty:
  case pexLineInstruction:
    return true;
  default:
    return false;
  }
}

int pexJumpTarget(const QString &text, int line, int lineCount) {
  // The last "jump": a name holding "jump" may stand before the jump itself.
  const qsizetype at = text.lastIndexOf(QLatin1String("jump"));
  if (at < 0)
    return 0;
  bool ok = false;
  const int n = text.mid(at + 4).trimmed().toInt(&ok);
  const int target = line + (ok ? n : 0);
  return target >= 1 && target <= lineCount ? target : 0;
}
