/*
 * Parses and applies the program's format texts. readNumber and parseSpec read one placeholder
 * into a tSpec. walk splits the text into literals and placeholders and assigns argument slots
 * through one running pointer. formatText checks each slot's argument kind and renders it with the
 * integer, float, string or pointer helpers. formatSlots runs the same walk only to list the slots
 * and their needs.
 */
#include "core/Lexm_resFormat.h"

#include <QList>

#include <cmath>
#include <cstdio>

namespace {

// A language file may ask for any width; past this it is a damaged text, not a layout.
constexpr int maxWidth = 4096;

// One parsed placeholder: width and prec stay -1 when absent, and a star flag means the value
// comes from an integer argument instead.
struct tSpec {
  int index = -1; // explicit argument index, -1 for "the next one"
  bool left = false;
  int width = -1;
  bool widthStar = false;
  int prec = -1;
  bool precStar = false;
  QChar type;
};

// Reads "digits" or "*" at pos. Returns false on a number past maxWidth.
bool readNumber(const QString &fmt, qsizetype &pos, int &value, bool &star)
{
  star = false;
  value = -1;
  if (pos < fmt.size() && fmt[pos] == u'*') {
    star = true;
    ++pos;
    return true;
  }
  // v starts at -1 so that no digits reads as "absent" while "0" reads as 0; "12" runs 0*10+1 = 1,
  // then 1*10+2 = 12.
  qint64 v = -1;
  while (pos < fmt.size() && fmt[pos] >= u'0' && fmt[pos] <= u'9') {
    v = (v < 0 ? 0 : v) * 10 + (fmt[pos].unicode() - u'0');
    // Checking after every digit keeps v small for a digit run of any length; "5000" fails once it
    // reaches 5000.
    if (v > maxWidth)
      return false;
    ++pos;
  }
  value = int(v);
  return true;
}

// Parses the placeholder whose "%" is at fmt[pos - 1]; pos ends after its type letter.
bool parseSpec(const QString &fmt, qsizetype &pos, tSpec &conv)
{
  int n;
  bool star;
  if (!readNumber(fmt, pos, n, star))
    return false;
  // A number followed by ':' was the index, so "%1:5d" gives index 1 and width 5; a star or no
  // number before ':' is refused.
  if (pos < fmt.size() && fmt[pos] == u':') {
    if (n < 0 || star)
      return false;
    conv.index = n;
    ++pos;
    if (!readNumber(fmt, pos, n, star))
      return false;
  }
  // A width already read and then '-', as in "%5-d", is refused.
  if ((n >= 0 || star) && pos < fmt.size() && fmt[pos] == u'-')
    return false; // "-" comes before the width
  if (n < 0 && !star && pos < fmt.size() && fmt[pos] == u'-') {
    conv.left = true;
    ++pos;
    if (!readNumber(fmt, pos, n, star))
      return false;
  }
  conv.width = n;
  conv.widthStar = star;
  if (pos < fmt.size() && fmt[pos] == u'.') {
    ++pos;
    if (!readNumber(fmt, pos, n, star))
      return false;
    // A '.' with no digits means precision 0, as in "%.f".
    conv.prec = (n < 0 && !star) ? 0 : n;
    conv.precStar = star;
  }
  if (pos >= fmt.size())
    return false;
  // The type letter is lowered, so "%D" acts as "%d"; any letter outside the list fails the
  // placeholder.
  conv.type = fmt[pos].toLower();
  ++pos;
  return QStringLiteral("duxsfegnp").contains(conv.type);
}

// parseSpec lets only d u x s f e g n p through, so the default covers exactly f, e, g and n.
tFmtNeed needOf(QChar type)
{
  switch (type.unicode()) {
  case u'd':
  case u'u':
  case u'x':
    return tFmtNeed::integer;
  case u's':
    return tFmtNeed::string;
  case u'p':
    return tFmtNeed::pointer;
  default:
    return tFmtNeed::floating;
  }
}

// Walks fmt, handing literal text and placeholders to the callbacks; the placeholder
// callback receives the argument slots it reads. Returns false on a malformed text or a callback's
// refusal.
template <typename Lit, typename Ph> bool walk(const QString &fmt, Lit onLiteral, Ph onPlaceholder)
{
  // next carries over from one placeholder to the next; an index resets it, so "%1:d %d" reads
  // slots 1 and 2.
  int next = 0;
  qsizetype pos = 0;
  while (pos < fmt.size()) {
    qsizetype pct = fmt.indexOf(u'%', pos);
    if (pct < 0) {
      onLiteral(QStringView(fmt).mid(pos));
      break;
    }
    onLiteral(QStringView(fmt).mid(pos, pct - pos));
    pos = pct + 1;
    // "%%" yields one literal '%' and no argument.
    if (pos < fmt.size() && fmt[pos] == u'%') {
      onLiteral(u"%");
      ++pos;
      continue;
    }
    tSpec conv;
    if (!parseSpec(fmt, pos, conv))
      return false;
    // The index moves the argument pointer first; star arguments are then read in the
    // order they are written, and the value last.
    if (conv.index >= 0)
      next = conv.index;
    // With next at 0, "%*.*f" reads width from slot 0, precision from slot 1 and the value from
    // slot 2.
    int widthArg = conv.widthStar ? next++ : -1;
    int precArg = conv.precStar ? next++ : -1;
    int valueArg = next++;
    if (!onPlaceholder(conv, widthArg, precArg, valueArg))
      return false;
  }
  return true;
}

QString groupThousands(const QString &digits)
{
  QString out;
  const qsizetype n = digits.size();
  for (qsizetype k = 0; k < n; ++k) {
    // A comma goes before each digit whose count of remaining digits is a multiple of three:
    // "1234567" becomes "1,234,567".
    if (k > 0 && (n - k) % 3 == 0)
      out += u',';
    out += digits[k];
  }
  return out;
}

// Digits of a non-negative finite value with a fixed number of decimals.
QString fixedDigits(double v, int decimals) { return QString::number(v, 'f', decimals); }

// "d.dddE+ddd" with prec significant digits: the platform's exponent form.
QString exponentForm(double v, int prec, bool general)
{
  // prec-1 decimals give prec significant digits.
  QString m = QString::number(v, 'e', qMax(prec - 1, 0)); // "d.ddde+XX"
  qsizetype e = m.indexOf(u'e');
  QString mant = m.left(e);
  int ex = m.mid(e + 1).toInt();
  if (general && mant.contains(u'.')) {
    while (mant.endsWith(u'0'))
      mant.chop(1);
    if (mant.endsWith(u'.'))
      mant.chop(1);
  }
  QString exDigits = QString::number(std::abs(ex));
  if (general)
    return mant + u'E' + (ex < 0 ? QStringLiteral("-") : QString()) + exDigits;
  // The fixed exponent form always has a sign and at least three exponent digits: 1234.5 with prec
  // 3 gives "1.23E+003", the general form "1.23E3".
  return mant + u'E' + (ex < 0 ? u'-' : u'+') + exDigits.rightJustified(3, u'0');
}

QString generalForm(double v, int prec)
{
  if (v == 0)
    return QStringLiteral("0");
  // Round to prec significant digits first: the rounded value decides the form.
  QString e = QString::number(v, 'e', prec - 1);
  int ex = e.mid(e.indexOf(u'e') + 1).toInt();
  double rounded = e.toDouble();
  // 123456 with prec 3 rounds to "1.23e+05"; 5+1 > 3 chooses the exponent form. A rounded value
  // under 0.00001 takes it too.
  if (ex + 1 > prec || rounded < 0.00001)
    return exponentForm(v, prec, true);
  // prec-ex-1 decimals keep prec significant digits: 0.5 with prec 15 has ex -1, gives 15
  // decimals, then trimmed to "0.5".
  QString f = QString::number(rounded, 'f', qMax(prec - ex - 1, 0));
  if (f.contains(u'.')) {
    while (f.endsWith(u'0'))
      f.chop(1);
    if (f.endsWith(u'.'))
      f.chop(1);
  }
  return f;
}

bool allZero(const QString &s)
{
  for (QChar c : s)
    if (c >= u'1' && c <= u'9')
      return false;
  return true;
}

QString formatFloat(QChar type, double v, int prec)
{
  if (std::isnan(v))
    return QStringLiteral("NAN");
  if (std::isinf(v))
    return v < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
  const bool neg = std::signbit(v);
  const double a = std::fabs(v);
  QString body;
  switch (type.unicode()) {
  case u'f':
  case u'n': {
    // For f and n a precision outside 0..18 falls back to 2 decimals; e and g use 15 outside
    // 1..18.
    const int decimals = (prec < 0 || prec > 18) ? 2 : prec;
    body = fixedDigits(a, decimals);
    if (type == u'n') {
      qsizetype dot = body.indexOf(u'.');
      body = groupThousands(dot < 0 ? body : body.left(dot)) + (dot < 0 ? QString() : body.mid(dot));
    }
    break;
  }
  case u'e':
    body = exponentForm(a, (prec < 1 || prec > 18) ? 15 : prec, false);
    break;
  default: // g
    body = generalForm(a, (prec < 1 || prec > 18) ? 15 : prec);
    break;
  }
  // A value that rounds to zero shows no sign.
  if (neg && !allZero(type == u'e' || type == u'g' ? body.left(body.indexOf(u'E')) : body))
    body.prepend(u'-');
  return body;
}

bool isInteger(const tFmtArg &a)
{
  return a.kind == tFmtArg::kInt32 || a.kind == tFmtArg::kInt64 || a.kind == tFmtArg::kUInt64;
}

QString formatInteger(QChar type, const tFmtArg &a, int prec)
{
  QString digits;
  bool neg = false;
  // The sign stays apart from the digits so precision pads only digits: -5 with "%.3d" gives
  // "-005".
  if (type == u'd') {
    if (a.kind == tFmtArg::kUInt64)
      digits = QString::number(a.u);
    else {
      neg = a.i < 0;
      digits = QString::number(a.i).remove(u'-');
    }
  } else {
    // Negative values show their two's complement in the argument's own width.
    quint64 v = a.kind == tFmtArg::kUInt64 ? a.u
                : a.kind == tFmtArg::kInt32 ? quint64(quint32(qint32(a.i)))
                                           : quint64(a.i);
    // An int32 of -1 prints as "FFFFFFFF" with x; a 64-bit one prints as sixteen F.
    digits = type == u'x' ? QString::number(v, 16).toUpper() : QString::number(v);
  }
  if (prec > digits.size())
    digits = digits.rightJustified(prec, u'0');
  return neg ? u'-' + digits : digits;
}

bool intValue(std::span<const tFmtArg> args, int index, int &out)
{
  if (index < 0 || index >= int(args.size()) || !isInteger(args[index]))
    return false;
  const tFmtArg &a = args[index];
  // A large unsigned value is clamped to maxWidth+1 before the cast, so it fails the range check
  // instead of turning negative.
  qint64 v = a.kind == tFmtArg::kUInt64 ? qint64(qMin<quint64>(a.u, maxWidth + 1)) : a.i;
  if (v > maxWidth || v < -maxWidth)
    return false;
  out = int(v);
  return true;
}

} // namespace

std::optional<QString> formatText(const QString &fmt, std::span<const tFmtArg> args)
{
  QString out;
  const bool ok = walk(
      fmt, [&](QStringView lit) { out += lit; },
      [&](tSpec conv, int widthArg, int precArg, int valueArg) {
        if (widthArg >= 0) {
          if (!intValue(args, widthArg, conv.width))
            return false;
          // A negative star width left-justifies: an argument of -8 gives left and width 8.
          if (conv.width < 0) {
            conv.left = true;
            conv.width = -conv.width;
          }
        }
        if (precArg >= 0 && !intValue(args, precArg, conv.prec))
          return false;
        // A placeholder past the last argument makes the whole result nothing.
        if (valueArg < 0 || valueArg >= int(args.size()))
          return false;
        const tFmtArg &a = args[valueArg];
        QString piece;
        switch (needOf(conv.type)) {
        case tFmtNeed::integer:
          if (!isInteger(a))
            return false;
          piece = formatInteger(conv.type, a, conv.prec);
          break;
        case tFmtNeed::floating:
          if (a.kind != tFmtArg::kFloat)
            return false;
          piece = formatFloat(conv.type, a.f, conv.prec);
          break;
        case tFmtNeed::string:
          if (a.kind != tFmtArg::kString)
            return false;
          // A precision cuts a string to that many UTF-16 units.
          piece = conv.prec >= 0 ? a.s.left(conv.prec) : a.s;
          break;
        case tFmtNeed::pointer:
          if (a.kind != tFmtArg::kPointer)
            return false;
          // Pointers print as upper-case hex padded to two digits per byte, sixteen on a 64-bit
          // build.
          piece = QString::number(quintptr(a.p), 16).toUpper().rightJustified(int(sizeof(void *) * 2), u'0');
          break;
        }
        // Width only pads with spaces; a longer piece is never cut.
        if (conv.width > piece.size())
          piece = conv.left ? piece.leftJustified(conv.width) : piece.rightJustified(conv.width);
        out += piece;
        return true;
      });
  if (!ok)
    return std::nullopt;
  return out;
}

std::optional<QList<tFmtSlot>> formatSlots(const QString &fmt)
{
  QList<tFmtSlot> found;
  const bool ok = walk(
      fmt, [](QStringView) {},
      [&](const tSpec &conv, int widthArg, int precArg, int valueArg) {
        // Star slots are listed before the value slot, the same order walk reads them, each
        // needing an integer.
        for (int a : {widthArg, precArg})
          if (a >= 0)
            found << tFmtSlot{a, tFmtNeed::integer};
        found << tFmtSlot{valueArg, needOf(conv.type)};
        return true;
      });
  if (!ok)
    return std::nullopt;
  return found;
}
