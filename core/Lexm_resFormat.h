#pragma once
// The program's own Format: "%[index:][-][width][.prec]type" with the types d u x s f e g n p
// and "%%". Texts come from language files, which are outside input, so they never reach a
// printf-style varargs call: every argument carries its type and every placeholder is
// checked against it. A mismatch is reported, never thrown.
#include <QString>

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>

class tFmtArg {
public:
  enum tKind { kInt32, kInt64, kUInt64, kFloat, kString, kPointer };

  tFmtArg(int v) : kind(kInt32), i(v) {}
  tFmtArg(unsigned v) : kind(kInt64), i(qint64(v)) {}
  tFmtArg(long v) : kind(kInt64), i(qint64(v)) {}
  tFmtArg(long long v) : kind(kInt64), i(qint64(v)) {}
  tFmtArg(unsigned long v) : kind(kUInt64), u(quint64(v)) {}
  tFmtArg(unsigned long long v) : kind(kUInt64), u(quint64(v)) {}
  tFmtArg(double v) : kind(kFloat), f(v) {}
  tFmtArg(float v) : kind(kFloat), f(double(v)) {}
  tFmtArg(const QString &v) : kind(kString), s(v) {}
  tFmtArg(const char *v) : kind(kString), s(QString::fromUtf8(v)) {}
  tFmtArg(QChar v) : kind(kString), s(v) {}
  tFmtArg(char v) : kind(kString), s(QChar::fromLatin1(v)) {}
  tFmtArg(QLatin1StringView v) : kind(kString), s(v) {}
  tFmtArg(const void *v) : kind(kPointer), p(v) {}
  tFmtArg(std::nullptr_t) : kind(kPointer), p(nullptr) {}
  // A Boolean matches no placeholder; refusing it at compile time beats a run-time mismatch.
  tFmtArg(bool) = delete;

  tKind kind;
  qint64 i = 0;
  quint64 u = 0;
  double f = 0;
  QString s;
  const void *p = nullptr;
};

// The formatted text, or nothing when a placeholder is malformed, has no argument or does
// not fit its argument's type. Arguments beyond the last one used are ignored.
std::optional<QString> formatText(const QString &fmt, std::span<const tFmtArg> args);
inline std::optional<QString> formatText(const QString &fmt, std::initializer_list<tFmtArg> args)
{
  return formatText(fmt, std::span<const tFmtArg>(args.begin(), args.size()));
}

// What a placeholder asks of its argument; used by the checks of the language files.
enum class tFmtNeed { integer, floating, string, pointer };
struct tFmtSlot {
  int argIndex;
  tFmtNeed need;
};
// The argument slots that fmt reads, in the order it reads them (a "*" width or precision
// reads an integer slot too). Nothing when fmt itself is malformed.
std::optional<QList<tFmtSlot>> formatSlots(const QString &fmt);
