#include "core/Lexm_files.h"

#include "core/Lexm_codepage.h"
#include "core/Lexm_fileAttributes.h"
#include "core/Lexm_fileNames.h"
#include "core/Lexm_log.h"
#include "core/Lexm_resText.h"
#include "core/Lexm_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

QString joinPath(const QString &folder, const QString &name) {
  if (folder.isEmpty())
    return name;
  if (folder.endsWith(u'/'))
    return folder + name;
  return folder + u'/' + name;
}

// A name is taken even by a dangling symbolic link, which QFileInfo::exists does not see.
bool nameTaken(const QString &path) {
  const QFileInfo fi(path);
  return fi.exists() || fi.isSymLink();
}

// The entry of folder whose name equals name without regard to case; the first one in
// name order when a case-sensitive file system holds several variants. Both sides are
// lower-cased as the loaders lower-case names (ansiLowerCase), so a name they lowered always
// finds its file: "İzmir" lowers to "izmir", which Unicode case folding does not match.
QString findNoCase(const QString &folder, const QString &name) {
  const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
  const QStringList entries =
      dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  const QString lowered = ansiLowerCase(name);
  for (const QString &e : entries)
    if (e.size() == name.size() && ansiLowerCase(e) == lowered)
      return e;
  return QString();
}

const QString steamDataTail = QStringLiteral("steamapps/common/skyrim/Data/");

// The further Steam libraries a client lists in steamapps/libraryfolders.vdf.
QStringList steamLibraryFolders(const QString &steamFolder) {
  QStringList folders;
  QFile f(resolvePathNoCase(steamFolder + QStringLiteral("/steamapps/libraryfolders.vdf")));
  if (f.size() > 1024 * 1024 || !f.open(QIODevice::ReadOnly))
    return folders;
  const QString text = QString::fromUtf8(f.readAll());
  static const QRegularExpression pathEntry(QStringLiteral(R"re("path"\s+"((?:[^"\\]|\\.)*)")re"),
                                            QRegularExpression::CaseInsensitiveOption);
  for (auto it = pathEntry.globalMatch(text); it.hasNext();) {
    QString p = it.next().captured(1);
    p.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    if (!p.isEmpty())
      folders << p;
  }
  return folders;
}

} // namespace

QString resolvePathNoCase(const QString &path) {
  if (path.isEmpty())
    return path;
  QString p = path;
  p.replace(u'\\', u'/');
  if (nameTaken(p))
    return p;
  const bool absolute = p.startsWith(u'/');
  const bool trailingSlash = p.size() > 1 && p.endsWith(u'/');
  const QStringList parts = p.split(u'/', Qt::SkipEmptyParts);
  QString current = absolute ? QStringLiteral("/") : QString();
  bool resolving = true;
  for (const QString &part : parts) {
    QString next = joinPath(current, part);
    if (resolving && part != u"." && part != u".." && !nameTaken(next)) {
      const QString match = findNoCase(current, part);
      if (match.isEmpty())
        resolving = false; // a new name: what follows cannot exist either
      else
        next = joinPath(current, match);
    }
    current = next;
  }
  if (trailingSlash && !current.endsWith(u'/'))
    current += u'/';
  return current;
}

bool fileCanOpen(const QString &fileName) {
  if (fileName.isEmpty())
    return false;
  const QByteArray native = QFile::encodeName(fileName);
  // Non-blocking so that a FIFO cannot hang the test; the fstat below refuses it anyway.
  const int fd = ::open(native.constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (ok) {
    ok = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (ok)
      ::flock(fd, LOCK_UN);
  }
  ::close(fd);
  return ok;
}

QString parentFolder(const QString &path) {
  QString p = path;
  p.replace(u'\\', u'/');
  const QString full = QDir::cleanPath(QDir::current().absoluteFilePath(p));
  const qsizetype sep = full.lastIndexOf(u'/');
  return sep <= 0 ? QStringLiteral("/") : full.left(sep);
}

QStringList steamFolderCandidates() {
  const QString home = QDir::homePath();
  return {home + QStringLiteral("/.steam/steam"), home + QStringLiteral("/.steam/root"),
          home + QStringLiteral("/.local/share/Steam"),
          home + QStringLiteral("/.var/app/com.valvesoftware.Steam/.local/share/Steam")};
}

QString skyrimDataPath() {
  QStringList roots;
  for (const QString &c : steamFolderCandidates())
    if (QFileInfo(c).isDir())
      roots << c;
  const int clients = int(roots.size());
  for (int i = 0; i < clients; ++i)
    for (const QString &lib : steamLibraryFolders(roots.at(i)))
      if (!roots.contains(lib) && QFileInfo(lib).isDir())
        roots << lib;
  for (const QString &root : roots) {
    const QString data = resolvePathNoCase(joinPath(root, steamDataTail));
    if (QFileInfo(data).isDir())
      return data;
  }
  if (!roots.isEmpty())
    return resolvePathNoCase(joinPath(roots.first(), steamDataTail));
  return steamDataTail;
}

namespace {

QString systemCause(int err) {
  return QString::fromLocal8Bit(::strerror(err));
}

// Puts a file at target, in its folder made as needed, or at "target (2)", "target (3)"... when
// the name is taken: the counter goes at the end of the name, not before an extension, as backup
// names end in a time stamp and the pruning of old backups finds them by their leading part.
// place(candidate, why, taken) does the putting. Only a name taken (someone took it in between)
// is passed over: any other failure ends the walk with its cause, as the next name would fail
// the same way (a full disk, a folder that may not be written) and leave nothing better.
template <class Place>
bool placeUnderFreeName(const QString &target, QString *placedAs, QString *why, Place &&place) {
  const QString dst = resolvePathNoCase(target);
  const QString folder = QFileInfo(dst).absolutePath();
  if (!makeFolder(folder, why))
    return false;
  for (int n = 1; n < 10000; ++n) {
    const QString candidate = n == 1 ? dst : dst + QStringLiteral(" (%1)").arg(n);
    if (nameTaken(resolvePathNoCase(candidate)))
      continue;
    QString cause;
    bool taken = false;
    if (place(candidate, &cause, &taken)) {
      if (placedAs)
        *placedAs = candidate;
      return true;
    }
    if (taken)
      continue;
    if (why)
      *why = cause;
    return false;
  }
  if (why)
    *why = systemCause(EEXIST);
  return false;
}

} // namespace

bool moveFileToFolder(const QString &source, const QString &target, QString *movedTo, QString *why) {
  if (movedTo)
    movedTo->clear();
  const QString src = resolvePathNoCase(source);
  if (src.isEmpty() || target.isEmpty() || !nameTaken(src))
    return false;
  QString placedAs;
  if (!placeUnderFreeName(target, &placedAs, why,
                          [&src](const QString &candidate, QString *cause, bool *taken) {
                            return moveFileNoReplace(src, candidate, cause, taken);
                          }))
    return false;
  const bool ok = nameTaken(placedAs) && !nameTaken(src);
  if (ok && movedTo)
    *movedTo = placedAs;
  return ok;
}

namespace {

enum class tUtf16Guess { none, little, big };

// The bytes at the start of a file that tell UTF-16 without a BOM.
constexpr qsizetype utf16SampleBytes = 4096;

// A byte of Latin-1 text as ASCII prints it, and a letter of it.
bool isPrintableAscii(uchar c) {
  return c >= 0x20 && c <= 0x7E;
}
bool isAsciiLetter(uchar c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The units outside the Latin range of a UTF-16 reading. Latin-1 text behind a UTF-16 key
// ("$\0K\0\t\0" and then one byte a letter) reads as the pairs of its bytes: every such unit
// two printable ASCII bytes, a word's end among them (a space beside a letter). Ideographs of
// real text are such pairs by chance, hiragana often, but katakana, Hangul and most ideographs
// are not, and a space byte in one is rarer still: none of 145,000 translated interface texts
// in Chinese, Japanese and Korean read so, in either byte order.
struct tBytePairs {
  qsizetype asciiPairs = 0;
  qsizetype otherUnits = 0;
  bool wordEnd = false;

  void add(uchar hi, uchar lo) {
    if (!isPrintableAscii(hi) || !isPrintableAscii(lo)) {
      ++otherUnits;
      return;
    }
    ++asciiPairs;
    wordEnd = wordEnd || (hi == ' ' && isAsciiLetter(lo)) || (lo == ' ' && isAsciiLetter(hi));
  }
  bool eightBitText() const {
    constexpr qsizetype minPairs = 3;
    return otherUnits == 0 && asciiPairs >= minPairs && wordEnd;
  }
};

// The first line's units: a NUL in most of their odd bytes is little-endian text in the Latin
// range, in most of their even bytes big-endian; unless the others are Latin-1 text behind a
// UTF-16 key (tBytePairs).
tUtf16Guess guessFromFirstLine(const uchar *b, qsizetype n) {
  constexpr qsizetype sampleUnits = 256;
  qsizetype units = 0;
  qsizetype oddNuls = 0;
  qsizetype evenNuls = 0;
  tBytePairs littlePairs;
  tBytePairs bigPairs;
  for (qsizetype i = 0; i + 1 < n && units < sampleUnits; i += 2) {
    const uchar even = b[i];
    const uchar odd = b[i + 1];
    if ((odd == 0 && (even == '\r' || even == '\n')) || (even == 0 && (odd == '\r' || odd == '\n')))
      break;
    ++units;
    oddNuls += odd == 0 && even != 0;
    evenNuls += even == 0 && odd != 0;
    if (odd != 0)
      littlePairs.add(odd, even);
    if (even != 0)
      bigPairs.add(even, odd);
  }
  if (units == 0)
    return tUtf16Guess::none;
  if (2 * oddNuls > units && !littlePairs.eightBitText())
    return tUtf16Guess::little;
  if (2 * evenNuls > units && !bigPairs.eightBitText())
    return tUtf16Guess::big;
  return tUtf16Guess::none;
}

// A character of a text file: no control, surrogate, private or unassigned unit (format
// characters such as a zero-width space or a soft hyphen are text).
bool isTextUnit(char16_t u) {
  switch (QChar::category(char32_t(u))) {
  case QChar::Other_Control:
  case QChar::Other_Surrogate:
  case QChar::Other_PrivateUse:
  case QChar::Other_NotAssigned:
    return false;
  default:
    return true;
  }
}

// The high bytes of the letter scripts from U+0100 to U+1FFF (Latin Extended, Greek,
// Cyrillic, Armenian, Hebrew, Arabic, Thai, Georgian ...) that are control bytes in 8-bit
// text, tab and line breaks left out (a file of one-letter lines has every second byte LF).
bool isScriptHighByte(uchar hi) {
  return (hi >= 0x01 && hi <= 0x08) || (hi >= 0x0E && hi <= 0x1F);
}

// Whether the first end bytes of b (end even), their high byte at b[i + hiAt], read as text of
// one such script: units of that block (at least a quarter of them), Latin-1 text units
// (spaces, digits, punctuation, tabs and line breaks as 0x0A 0x00 pairs in LE) and a few
// other characters (dashes, "№": at most one per four of the script's), every one of them
// assigned and no control.
bool readsAsOneScript(const uchar *b, qsizetype end, int hiAt) {
  constexpr qsizetype minUnits = 8; // fewer tell nothing
  const qsizetype units = end / 2;
  if (units < minUnits)
    return false;
  uchar script = 0;
  qsizetype scriptUnits = 0;
  qsizetype otherUnits = 0;
  for (qsizetype i = 0; i < end; i += 2) {
    const uchar hi = b[i + hiAt];
    const uchar lo = b[i + 1 - hiAt];
    const auto u = char16_t(hi << 8 | lo);
    if (hi == 0 && (lo == '\t' || lo == '\n' || lo == '\r'))
      continue;
    if (!isTextUnit(u))
      return false;
    if (hi == 0)
      continue;
    if (script == 0 && isScriptHighByte(hi))
      script = hi;
    if (hi == script)
      ++scriptUnits;
    else
      ++otherUnits;
  }
  return scriptUnits * 4 >= units && otherUnits * 4 <= scriptUnits;
}

// UTF-16 whose text holds no NUL, or too few to tell (a single line of Cyrillic with its key
// and a few spaces): every second byte is one script's high byte, a control byte that no 8-bit
// or UTF-8 text holds (UTF-8 Cyrillic has every second byte 0xD0 or 0xD1, not one of them).
// Only one byte order may read so: a run of one repeated byte reads both ways and is neither.
tUtf16Guess guessFromScript(const uchar *b, qsizetype end) {
  const bool little = readsAsOneScript(b, end, 1);
  const bool big = readsAsOneScript(b, end, 0);
  if (little == big)
    return tUtf16Guess::none;
  return little ? tUtf16Guess::little : tUtf16Guess::big;
}

// What the first end bytes of b (end even; the file goes on past them when cut) hold read as
// UTF-16, their high byte at b[i + hiAt]. text: every character assigned and no control (tab
// and line breaks aside, surrogates only in pairs), or the sample ends inside a pair of a cut
// file. The counts are those of the units before a refusal.
struct tUtf16Sample {
  bool text = false;
  qsizetype latin = 0;      // units with a NUL high byte
  qsizetype lowNul = 0;     // units with a NUL low byte (U+3000, U+4E00, U+B300 ...)
  qsizetype longestRun = 0; // of Latin units in a row
  bool spaced = false;      // a tab, space or line break among the Latin units
  tBytePairs pairs;         // the other units
};

tUtf16Sample scanUtf16Sample(const uchar *b, qsizetype end, bool cut, int hiAt) {
  tUtf16Sample s;
  qsizetype run = 0;
  const auto unitAt = [&](qsizetype i) { return char16_t(b[i + hiAt] << 8 | b[i + 1 - hiAt]); };
  for (qsizetype i = 0; i < end; i += 2) {
    const char16_t u = unitAt(i);
    if (u == 0)
      return s;
    if (u < 0x100) {
      const bool space = u == u'\t' || u == u'\n' || u == u'\r' || u == u' ';
      if (!space && !isTextUnit(u))
        return s;
      s.spaced = s.spaced || space;
      ++s.latin;
      s.longestRun = std::max(s.longestRun, ++run);
      continue;
    }
    run = 0;
    if (QChar::isHighSurrogate(u)) {
      if (i + 2 >= end) {
        s.text = cut; // the sample ends inside the pair
        return s;
      }
      const char16_t low = unitAt(i + 2);
      if (!QChar::isLowSurrogate(low))
        return s;
      const auto category = QChar::category(QChar::surrogateToUcs4(u, low));
      if (category == QChar::Other_NotAssigned || category == QChar::Other_PrivateUse)
        return s;
      s.lowNul += ((u & 0xFF) == 0) + ((low & 0xFF) == 0);
      s.pairs.add(uchar(u >> 8), uchar(u & 0xFF));
      s.pairs.add(uchar(low >> 8), uchar(low & 0xFF));
      i += 2;
      continue;
    }
    if (!isTextUnit(u))
      return s;
    s.lowNul += (u & 0xFF) == 0;
    s.pairs.add(uchar(u >> 8), uchar(u & 0xFF));
  }
  s.text = true;
  return s;
}

// Whether the first end bytes of b (end even; the file goes on past them when cut), their high
// byte at b[i + hiAt], read as UTF-16 text of any script: text as scanUtf16Sample says, its
// Latin-range units (a key's "$", its tab, spaces: each with a NUL high byte) more than the
// units whose low byte is NUL, three of them in a row at least, as a key and its tab make
// ("$A\t"), whitespace among them, and no Latin-1 text read as pairs of its bytes. A line of
// CJK text holds too few NULs for the line rule and no script high byte of guessFromScript.
// 8-bit and UTF-8 text holds no NUL, so it never reads so; damaged 8-bit text holds its NULs
// alone or in runs (a NUL character), not every second byte. The other byte order of such
// text has its whitespace outside the Latin range (a tab is U+0900 there, a space U+2000): a
// file of ideographs with a NUL low byte (U+4E00, U+5000 ...) does not pass in it.
bool readsWithLatinUnits(const uchar *b, qsizetype end, bool cut, int hiAt) {
  constexpr qsizetype keyRun = 3;
  const tUtf16Sample s = scanUtf16Sample(b, end, cut, hiAt);
  return s.text && s.longestRun >= keyRun && s.latin > s.lowNul && s.spaced && !s.pairs.eightBitText();
}

// The last resort of guessUtf16: only one byte order may read as readsWithLatinUnits; the two
// counts of NULs mirror each other, so at most one does.
tUtf16Guess guessFromLatinUnits(const uchar *b, qsizetype end, bool cut) {
  if (readsWithLatinUnits(b, end, cut, 1))
    return tUtf16Guess::little;
  if (readsWithLatinUnits(b, end, cut, 0))
    return tUtf16Guess::big;
  return tUtf16Guess::none;
}

// UTF-16 without a byte-order mark (an editor easily drops it from an MCM file): NULs are
// valid UTF-8, so the UTF-8 test would take it. Text in any script has its line breaks, tabs,
// keys and spaces in the Latin range, so the first kilobytes decide: line breaks followed by a
// NUL at even offsets, with NULs mostly in the odd bytes, are little-endian; the mirror image
// is big-endian. An 8-bit file has no NUL after its line breaks. Without a line break in the
// sample (a single line), the first line's NULs decide, which only Latin text gives; failing
// both, the high bytes of one script decide (guessFromScript), and last the Latin units among
// text of any script (guessFromLatinUnits).
tUtf16Guess guessUtf16(const uchar *b, qsizetype n) {
  const qsizetype end = std::min(n, utf16SampleBytes) & ~qsizetype(1);
  qsizetype leBreaks = 0;
  qsizetype beBreaks = 0;
  qsizetype oddNuls = 0;
  qsizetype evenNuls = 0;
  for (qsizetype i = 0; i < end; i += 2) {
    const uchar even = b[i];
    const uchar odd = b[i + 1];
    if (odd == 0 && even != 0) {
      ++oddNuls;
      leBreaks += even == '\r' || even == '\n';
    } else if (even == 0 && odd != 0) {
      ++evenNuls;
      beBreaks += odd == '\r' || odd == '\n';
    }
  }
  // Some characters of other scripts have a NUL in the other byte (U+3000, U+4E00 ...): a
  // clear majority decides, not unanimity. Breaks whose NULs are all there are tell nothing: an
  // 8-bit file with a stray NUL after a line break shows the same, while UTF-16 text has other
  // Latin units (a key, a tab, a space).
  if (leBreaks > 4 * beBreaks && oddNuls > 4 * evenNuls && oddNuls > leBreaks)
    return tUtf16Guess::little;
  if (beBreaks > 4 * leBreaks && evenNuls > 4 * oddNuls && evenNuls > beBreaks)
    return tUtf16Guess::big;
  if (leBreaks == 0 && beBreaks == 0)
    if (const tUtf16Guess guess = guessFromFirstLine(b, n); guess != tUtf16Guess::none)
      return guess;
  if (const tUtf16Guess guess = guessFromScript(b, end); guess != tUtf16Guess::none)
    return guess;
  return guessFromLatinUnits(b, end, end < n);
}

// The UTF-16 units of b; an odd last byte is no character.
QString decodeUtf16(const uchar *b, qsizetype n, bool little) {
  const qsizetype units = n / 2;
  QString text(units, Qt::Uninitialized);
  char16_t *out = reinterpret_cast<char16_t *>(text.data());
  for (qsizetype i = 0; i < units; ++i) {
    const uchar lo = b[2 * i + (little ? 0 : 1)];
    const uchar hi = b[2 * i + (little ? 1 : 0)];
    out[i] = char16_t(lo | (hi << 8));
  }
  return text;
}

} // namespace

tTextEncoding textEncodingOf(const QByteArray &bytes) {
  const auto *b = reinterpret_cast<const uchar *>(bytes.constData());
  const qsizetype n = bytes.size();
  if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
    return tTextEncoding::utf8Bom;
  if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE)
    return tTextEncoding::utf16LeBom;
  if (n >= 2 && b[0] == 0xFE && b[1] == 0xFF)
    return tTextEncoding::utf16BeBom;
  switch (guessUtf16(b, n)) {
  case tUtf16Guess::little:
    return tTextEncoding::utf16Le;
  case tUtf16Guess::big:
    return tTextEncoding::utf16Be;
  case tUtf16Guess::none:
    break;
  }
  return tTextEncoding::eightBit;
}

QString decodeTextBytes(const QByteArray &bytes, tTextEncoding encoding) {
  const auto *b = reinterpret_cast<const uchar *>(bytes.constData());
  const qsizetype n = bytes.size();
  switch (encoding) {
  case tTextEncoding::utf8Bom:
    return QString::fromUtf8(bytes.constData() + 3, n - 3);
  case tTextEncoding::utf16LeBom:
  case tTextEncoding::utf16BeBom:
    return decodeUtf16(b + 2, n - 2, encoding == tTextEncoding::utf16LeBom);
  case tTextEncoding::utf16Le:
  case tTextEncoding::utf16Be:
    return decodeUtf16(b, n, encoding == tTextEncoding::utf16Le);
  case tTextEncoding::eightBit:
    break;
  }
  QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  QString text = utf8.decode(bytes);
  if (utf8.hasError())
    text = decodeBytes(bytes.constData(), n, codepageByNumber(1252));
  return text;
}

QString decodeTextBytes(const QByteArray &bytes) {
  return decodeTextBytes(bytes, textEncodingOf(bytes));
}

bool readsAsUtf16Text(const QByteArray &bytes, bool little) {
  const auto *b = reinterpret_cast<const uchar *>(bytes.constData());
  const qsizetype end = std::min(bytes.size(), utf16SampleBytes) & ~qsizetype(1);
  const tUtf16Sample s = scanUtf16Sample(b, end, end < bytes.size(), little ? 1 : 0);
  return s.text && !s.pairs.eightBitText();
}

bool isBinaryText(QStringView text) {
  constexpr qsizetype head = 64;
  // Controls but tab and line breaks, C1 controls and DEL, and bytes no page defines.
  const auto binary = [](QChar c) {
    const char16_t u = c.unicode();
    return (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || (u >= 0x7F && u < 0xA0) || u == 0xFFFD;
  };
  // Text that starts as text (a whole line or 64 characters before the first control) is
  // damaged text, however much of it is lost after that.
  const auto first = std::find_if(text.begin(), text.end(), binary);
  const auto before = QStringView(text.begin(), first);
  if (first == text.end() || before.size() >= head || before.contains(u'\n') || before.contains(u'\r'))
    return false;
  const auto count = std::count_if(first, text.end(), binary);
  return count * 8 >= text.size();
}

QStringList splitTextLines(const QByteArray &bytes) {
  QStringList lines;
  forEachTextLine(decodeTextBytes(bytes), [&](QStringView line) { lines << line.toString(); });
  return lines;
}

namespace {

// Reads path whole; on a failure errorText says why and bytes hold what was read.
bool readWholeFile(const QString &path, QByteArray &bytes, QString &errorText, qint64 *tooLarge = nullptr) {
  bytes.clear();
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    errorText = f.errorString();
    return false;
  }
  const qint64 size = f.size();
  if (size > maxTextFileBytes) {
    errorText = QStringLiteral("%1 bytes").arg(size);
    if (tooLarge)
      *tooLarge = size;
    return false;
  }
  bytes = f.read(size);
  if (bytes.size() != size) {
    errorText = f.errorString();
    return false;
  }
  return true;
}

} // namespace

bool readTextFileLines(const QString &fileName, QStringList &lines) {
  lines.clear();
  const QString path = resolvePathNoCase(fileName);
  if (!fileCanOpen(path))
    return false;
  QByteArray bytes;
  QString error;
  const bool ok = readWholeFile(path, bytes, error);
  lines = splitTextLines(bytes);
  return ok;
}

QString readErrorText(const QString &path, const QString &reason) {
  QString line = getRes(QStringLiteral("Fbk_ReadError")) + u' ' + path;
  if (!reason.isEmpty())
    line += QStringLiteral(" (") + reason + u')';
  return line;
}

void logReadError(const QString &path, const QString &reason) {
  addLog(readErrorText(path, reason), true, mbOk);
}

QString readFailureText(const QString &path, const QString &reason) {
  return getResFmt(QStringLiteral("Fbk_ReadFailed"), {path, reason});
}

void logReadFailure(const QString &path, const QString &reason) {
  addLog(readFailureText(path, reason), true, mbOk);
}

QString openFailureCause(const QString &path, const QString &systemReason) {
  // Qt decodes file names as UTF-8, and what does not decode is lost: no spelling of the name
  // reaches the file again, and "not found" would send the translator looking for it.
  if (path.contains(QChar::ReplacementCharacter) && !QFileInfo::exists(path))
    return getRes(QStringLiteral("Fbk_NameNotUtf8"));
  QString cause = systemReason.trimmed();
  if (cause.endsWith(u'.')) // the message adds its own
    cause.chop(1);
  return cause;
}

bool opensForReading(const QString &path) {
  QFile f(resolvePathNoCase(path));
  if (f.open(QIODevice::ReadOnly)) // Qt refuses a folder here
    return true;
  logReadFailure(path, openFailureCause(path, f.errorString()));
  return false;
}

QString tooLargeText(const QString &path, qint64 size, qint64 limit) {
  return getResFmt(QStringLiteral("Fbk_FileTooLarge"), {path, size, limit});
}

bool readTextFileBytes(const QString &fileName, QByteArray &bytes, QString &failure) {
  bytes.clear();
  failure.clear();
  const QString path = resolvePathNoCase(fileName);
  if (!fileCanOpen(path)) {
    failure = getRes(QStringLiteral("FileNotFound")) + u' ' + path;
    return false;
  }
  QString error;
  qint64 tooLarge = 0;
  if (!readWholeFile(path, bytes, error, &tooLarge)) {
    bytes.clear();
    failure = tooLarge > 0 ? tooLargeText(path, tooLarge, maxTextFileBytes) : readErrorText(path, error);
    return false;
  }
  return true;
}

bool readTextFile(const QString &fileName, QString &text, QString &failure) {
  text.clear();
  QByteArray bytes;
  if (!readTextFileBytes(fileName, bytes, failure))
    return false;
  text = decodeTextBytes(bytes);
  return true;
}

QStringList loadTextList(const QString &fileName, bool sorted, bool keyValueOnly) {
  QStringList lines;
  const QString path = resolvePathNoCase(fileName);
  if (!fileCanOpen(path))
    return lines;
  QByteArray bytes;
  QString error;
  if (!readWholeFile(path, bytes, error))
    logReadError(path, error);
  lines = splitTextLines(bytes);
  if (keyValueOnly)
    keepKeyValueLines(lines);
  else
    removeCommentLines(lines);
  if (sorted) {
    std::stable_sort(lines.begin(), lines.end(),
                     [](const QString &a, const QString &b) { return compareText(a, b) < 0; });
    lines.erase(std::unique(lines.begin(), lines.end(),
                            [](const QString &a, const QString &b) { return compareText(a, b) == 0; }),
                lines.end());
  }
  return lines;
}

// ---- writing ---------------------------------------------------------------------------

namespace {

tWriteStepHook &stepHookSlot() {
  static tWriteStepHook hook;
  return hook;
}

void reachStep(tWriteStep step, const QString &target) {
  if (const tWriteStepHook &hook = stepHookSlot())
    hook(step, target);
}

tOtherFileSystemHook &otherFileSystemSlot() {
  static tOtherFileSystemHook hook;
  return hook;
}

// Whether a rename or link into target is to fail as across file systems (a test's seam).
bool onOtherFileSystem(const QString &target) {
  const tOtherFileSystemHook &hook = otherFileSystemSlot();
  if (!hook || !hook(target))
    return false;
  errno = EXDEV;
  return true;
}

// A failure of the write, with the system's word for its cause; taken when that is a name
// someone else holds.
struct eWriteFailed {
  QString cause;
  bool taken = false;
};

[[noreturn]] void failWith(int err) {
  throw eWriteFailed{systemCause(err)};
}

[[noreturn]] void failNameTaken(const QString &target) {
  throw eWriteFailed{getResFmt(QStringLiteral("Fbk_NameTaken"), {target}), true};
}

// A temporary file beside the file it will replace (a rename is atomic only within one file
// system). Its name starts with a dot and ends in ".part", so neither the file lists nor the
// backup pruning take a leftover of a crash for one of theirs. Closed and removed unless kept.
// It is locked (flock) from its creation until it is renamed or removed, through a second
// descriptor that outlives the checked close: a clean-up of leftovers, in this process or
// another, takes only the files no running write holds.
class tTempFile {
public:
  tTempFile() = default;
  tTempFile(const tTempFile &) = delete;
  tTempFile &operator=(const tTempFile &) = delete;
  ~tTempFile() {
    if (fd >= 0)
      ::close(fd);
    if (!path.isEmpty())
      ::unlink(path.constData());
    if (lockFd >= 0)
      ::close(lockFd);
  }

  // mode: 0666 (less the umask, or as the folder's default ACL says) for a file of its own, 0600
  // for one that takes its owner and mode from the file it replaces (keepAttributesOf), so that
  // it never gives wider access than that file, not for a moment.
  void create(const QString &folder, const QString &name, mode_t mode = 0666) {
    target = QDir(folder).filePath(name);
    // Built by joining, not by QString::arg: a name may hold "%1" itself.
    const QString stem = tempNameStem(name);
    for (int attempt = 0; attempt < 100; ++attempt) {
      const QString candidate = QDir(folder).filePath(
          stem + QString::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, u'0') +
          QStringLiteral(".part"));
      const QByteArray native = QFile::encodeName(candidate);
      fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
      if (fd >= 0) {
        path = native;
        // A file system without locks only loses the guard against a clean-up, which then
        // finds the file unlockable too and leaves it.
        ::flock(fd, LOCK_EX | LOCK_NB);
        lockFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        return;
      }
      if (errno == EACCES || errno == EPERM || errno == EROFS)
        // The file itself may be writable: what is refused is a new file beside it, which a
        // save that keeps the old content whole until the end cannot do without.
        throw eWriteFailed{getResFmt(QStringLiteral("Fbk_FolderNotWritable"), {folder, systemCause(errno)})};
      if (errno != EEXIST)
        failWith(errno);
    }
    failWith(EEXIST);
  }

  void writeAll(const char *data, qsizetype size) {
    while (size > 0) {
      const ssize_t n = ::write(fd, data, size_t(std::min<qsizetype>(size, 1 << 30)));
      if (n < 0) {
        if (errno == EINTR)
          continue;
        failWith(errno);
      }
      if (n == 0)
        failWith(EIO);
      data += n;
      size -= n;
    }
  }

  // Flushed to the disk and closed, each result checked: a full disk or a quota may only show
  // here, on a file system that writes late.
  void finish() {
    if (::fsync(fd) != 0 && errno != EINVAL)
      failWith(errno);
    reachStep(tWriteStep::synced, target);
    const int closing = fd;
    fd = -1;
    if (::close(closing) != 0 && errno != EINTR)
      failWith(errno);
  }

  int handle() const { return fd; }
  const QByteArray &nativePath() const { return path; }
  // The file now has its final name: nothing to remove, and its lock goes.
  void release() {
    path.clear();
    if (lockFd >= 0)
      ::close(lockFd);
    lockFd = -1;
  }

private:
  int fd = -1;
  int lockFd = -1;
  QByteArray path;
  QString target; // the file this one is to become, for the write-step hook
};

// The rename's own entry in the folder reaches the disk too; best effort, as some file systems
// refuse to sync a folder.
void syncFolder(const QString &folder) {
  const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

// Gives tmp's file the name target unless that name is taken: a link does this atomically;
// where the file system has no links, a rename that refuses to replace.
void publishNoReplace(tTempFile &tmp, const QString &target) {
  const QByteArray native = QFile::encodeName(target);
  if (!onOtherFileSystem(target) && ::link(tmp.nativePath().constData(), native.constData()) == 0)
    return; // the temporary name goes with tmp
  if (errno == EEXIST)
    failNameTaken(target);
  if (::renameat2(AT_FDCWD, tmp.nativePath().constData(), AT_FDCWD, native.constData(), RENAME_NOREPLACE) ==
      0) {
    tmp.release();
    return;
  }
  if (errno == EEXIST)
    failNameTaken(target);
  if (errno != EINVAL && errno != ENOSYS)
    failWith(errno);
  // Neither links nor a refusing rename: the test and the rename are two steps.
  if (nameTaken(target))
    failNameTaken(target);
  if (::rename(tmp.nativePath().constData(), native.constData()) != 0)
    failWith(errno);
  tmp.release();
}

// Runs work; a failure of any kind becomes false with its cause in why, and taken (when given)
// tells whether that was a name someone holds.
template <class F> bool guardedWrite(QString *why, bool *taken, F &&work) {
  if (taken)
    *taken = false;
  QString cause;
  try {
    work();
    return true;
  } catch (const eWriteFailed &e) {
    cause = e.cause;
    if (taken)
      *taken = e.taken;
  } catch (const std::exception &e) {
    cause = exceptionCause(e);
  } catch (...) {
    cause = systemCause(EIO);
  }
  if (why)
    *why = cause;
  return false;
}

template <class F> bool guardedWrite(QString *why, F &&work) {
  return guardedWrite(why, nullptr, std::forward<F>(work));
}

// The writer's form of a temporary name after its stem: eight lower-case hexadecimal digits and
// ".part".
bool hasTempNameTail(QStringView name, qsizetype stemLength) {
  static constexpr QStringView part = u".part";
  constexpr qsizetype digits = 8;
  if (name.size() != stemLength + digits + part.size() || !name.endsWith(part))
    return false;
  const QStringView hex = name.mid(stemLength, digits);
  return std::all_of(hex.begin(), hex.end(),
                     [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); });
}

// Any write's leftover: "." + a name + "." + the tail.
bool isLeftoverTempName(QStringView name) {
  constexpr qsizetype tail = 8 + 5;
  return name.size() >= 3 + tail && name.startsWith(u'.') && name[name.size() - tail - 1] == u'.' &&
         hasTempNameTail(name, name.size() - tail);
}

// Removes path unless a running write holds it: the lock is taken without waiting, and the name
// must still be the file that was locked (a write may have renamed it into place meanwhile).
void removeUnlessHeld(const QString &path) {
  const QByteArray native = QFile::encodeName(path);
  const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0)
    return;
  struct stat held {
  }, named{};
  if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
      ::lstat(native.constData(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino)
    ::unlink(native.constData());
  ::close(fd);
}

// Gives source's file the name target, never replacing: see moveFileNoReplace.
void moveNoReplace(const QString &source, const QString &target) {
  const QByteArray from = QFile::encodeName(source);
  const QByteArray to = QFile::encodeName(target);
  const QString sourceFolder = QFileInfo(source).absolutePath();
  const QString targetFolder = QFileInfo(target).absolutePath();
  if (!onOtherFileSystem(target)) {
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) {
      syncFolder(targetFolder);
      syncFolder(sourceFolder);
      return;
    }
    if (errno == EEXIST)
      failNameTaken(target);
    // Across file systems, or a file system whose rename cannot refuse to replace.
    if (errno != EXDEV && errno != EINVAL && errno != ENOSYS)
      failWith(errno);
  }
  QString cause;
  bool taken = false;
  if (!keepFileCopy(source, target, &cause, &taken))
    throw eWriteFailed{cause, taken};
  if (::unlink(from.constData()) != 0) {
    // Two whole files are no loss, but the move did not happen: its copy goes again.
    const int err = errno;
    ::unlink(to.constData());
    syncFolder(targetFolder);
    failWith(err);
  }
  syncFolder(sourceFolder);
}

} // namespace

tWriteStepHook &writeStepHook() {
  return stepHookSlot();
}

void resetWriteStepHook() {
  stepHookSlot() = nullptr;
  otherFileSystemSlot() = nullptr;
}

tOtherFileSystemHook &otherFileSystemHook() {
  return otherFileSystemSlot();
}

void removeLeftoverTempFiles(const QString &folder, const QString &target) {
  try {
    const QString stem = target.isEmpty() ? QString() : tempNameStem(target);
    const QDir dir(folder);
    // Hidden, and not followed: a link named like a leftover is no file of the writer's.
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    for (const QString &name : names) {
      const bool leftover = stem.isEmpty() ? isLeftoverTempName(name)
                                           : name.startsWith(stem) && hasTempNameTail(name, stem.size());
      if (leftover)
        removeUnlessHeld(dir.filePath(name));
    }
  } catch (...) {
    // Housekeeping: the write it follows, or the start, goes on without it.
  }
}

bool saveNewFile(const QString &fileName, const QByteArray &bytes, QString *errorText, bool *taken) {
  return guardedWrite(errorText, taken, [&] {
    if (nameTaken(fileName))
      failNameTaken(fileName);
    const QFileInfo info(fileName);
    tTempFile tmp;
    tmp.create(info.absolutePath(), info.fileName());
    tmp.writeAll(bytes.constData(), bytes.size());
    reachStep(tWriteStep::written, fileName);
    tmp.finish();
    reachStep(tWriteStep::replacing, fileName);
    publishNoReplace(tmp, fileName);
    syncFolder(info.absolutePath());
  });
}

bool moveFileNoReplace(const QString &source, const QString &target, QString *why, bool *taken) {
  return guardedWrite(why, taken, [&] {
    if (source.isEmpty() || target.isEmpty())
      failWith(ENOENT);
    moveNoReplace(source, target);
  });
}

QString exceptionCause(const std::exception &e) {
  if (dynamic_cast<const std::bad_alloc *>(&e))
    return getRes(QStringLiteral("Fbk_NoMemoryCause"));
  return QString::fromLocal8Bit(e.what());
}

namespace {

// The folder a path names as the system walks it, every link and ".." in it resolved. A
// failure is the system's cause, as a write there would meet it.
QByteArray realFolder(const QByteArray &folder) {
  char *real = ::realpath(folder.constData(), nullptr);
  if (!real)
    failWith(errno);
  QByteArray result(real);
  ::free(real);
  return result;
}

// The text of the link at path, as the system stores it.
QByteArray linkText(const QByteArray &path, qsizetype sizeHint) {
  QByteArray text(std::max<qsizetype>(sizeHint, 255) + 1, Qt::Uninitialized);
  for (;;) {
    const ssize_t n = ::readlink(path.constData(), text.data(), size_t(text.size()));
    if (n < 0)
      failWith(errno);
    if (n < text.size())
      return text.left(n);
    text.resize(text.size() * 2); // changed since its lstat
  }
}

// Follows path as the system follows a write to it (see writeTargetOf); raises eWriteFailed.
QString resolveWriteTarget(const QString &path) {
  // The system's own limit on a chain of links (MAXSYMLINKS); a loop ends there.
  constexpr int maxLinks = 40;
  QByteArray current = QFile::encodeName(path);
  for (int links = 0;; ++links) {
    const qsizetype slash = current.lastIndexOf('/');
    const QByteArray name = current.mid(slash + 1);
    if (name.isEmpty() || name == "." || name == "..") {
      // A name that can only be a folder ("Data/", "Data/.."): no file of that name exists.
      struct stat st {};
      failWith(::stat(current.constData(), &st) == 0 && !S_ISDIR(st.st_mode) ? ENOTDIR : EISDIR);
    }
    const QByteArray folder = slash < 0    ? QByteArray(".")
                              : slash == 0 ? QByteArray("/")
                                           : current.left(slash);
    const QByteArray real = realFolder(folder);
    const QByteArray here = (real.endsWith('/') ? real : real + '/') + name;
    struct stat st {};
    if (::lstat(here.constData(), &st) != 0) {
      if (errno != ENOENT)
        failWith(errno);
    } else if (S_ISLNK(st.st_mode)) {
      if (links == maxLinks)
        failWith(ELOOP);
      const QByteArray text = linkText(here, qsizetype(st.st_size));
      // A relative target counts from the folder the link lies in, which the path as typed
      // may reach through other links or "..".
      current = text.startsWith('/') ? text : real + '/' + text;
      continue;
    } else if (S_ISDIR(st.st_mode)) {
      failWith(EISDIR);
    } else if (!S_ISREG(st.st_mode)) {
      // A pipe, a device or a socket: a file renamed over it would take its place.
      throw eWriteFailed{getRes(QStringLiteral("Fbk_NotRegularFile"))};
    }
    const QString target = QFile::decodeName(here);
    // A link's text in bytes that are no UTF-8 would name another file once it is a QString.
    if (QFile::encodeName(target) != here)
      throw eWriteFailed{getRes(QStringLiteral("Fbk_NameNotUtf8"))};
    return target;
  }
}

} // namespace

QString writeTargetOf(const QString &path, QString *why) {
  QString target;
  if (!guardedWrite(why, [&] { target = resolveWriteTarget(path); }))
    return QString();
  return target;
}

QString tempNameStem(const QString &name) {
  // NAME_MAX of the usual file systems, less the dots around the name, the eight hex digits
  // and ".part".
  constexpr qsizetype room = 255 - 2 - 8 - 5;
  qsizetype used = 0;
  qsizetype keep = 0;
  while (keep < name.size()) {
    const bool pair =
        keep + 1 < name.size() && name.at(keep).isHighSurrogate() && name.at(keep + 1).isLowSurrogate();
    const qsizetype units = pair ? 2 : 1;
    const qsizetype bytes = QFile::encodeName(name.mid(keep, units)).size();
    if (used + bytes > room)
      break;
    used += bytes;
    keep += units;
  }
  QString stem;
  stem.reserve(keep + 2);
  stem += u'.';
  stem += QStringView(name).left(keep);
  stem += u'.';
  return stem;
}

bool makeFolder(const QString &folder, QString *why) {
  if (folder.isEmpty() || QFileInfo(folder).isDir())
    return true;
  // QDir::mkpath keeps the cause to itself: each folder on the way is made here, and the first
  // refusal is the one that counts (a read-only file system, no right to write in the folder
  // above); the folders below it then only fail for want of it.
  const QByteArray native = QFile::encodeName(folder);
  QByteArray failedAt;
  int cause = 0;
  for (qsizetype end = 1; end <= native.size(); ++end) {
    if (end < native.size() && native.at(end) != '/')
      continue;
    const QByteArray part = native.left(end);
    if (::mkdir(part.constData(), 0777) == 0 || errno == EEXIST || !failedAt.isEmpty())
      continue;
    failedAt = part;
    cause = errno;
  }
  if (QFileInfo(folder).isDir())
    return true;
  if (why)
    *why = getResFmt(QStringLiteral("Fbk_FolderNotMadeWhy"),
                     {failedAt.isEmpty() ? folder : QFile::decodeName(failedAt),
                      systemCause(cause != 0 ? cause : ENOTDIR)});
  return false;
}

namespace {

// One file of a save in its two steps: staged (the whole content in a temporary file beside
// the target, synced and closed) and published (renamed over the target). A set of files is
// staged whole before any of them is published, so a failure while staging replaces none.
// A staged file never published leaves no temporary behind.
class tStagedFile {
public:
  void stage(const QString &fileName, const QByteArray &bytes) {
    target = resolveWriteTarget(fileName);
    const QByteArray native = QFile::encodeName(target);
    struct stat old {};
    const bool existed = ::stat(native.constData(), &old) == 0;
    if (existed && S_ISDIR(old.st_mode))
      failWith(EISDIR);
    if (existed)
      if (QString refusal = refusalToReplace(target, old); !refusal.isEmpty())
        throw eWriteFailed{refusal};
    const QFileInfo info(target);
    tmp.create(info.absolutePath(), info.fileName(), existed ? 0600 : 0666);
    if (existed) {
      if (const int err = keepAttributesOf(tmp.handle(), old, native))
        failWith(err);
    }
    tmp.writeAll(bytes.constData(), bytes.size());
    reachStep(tWriteStep::written, target);
    tmp.finish();
  }

  void publish() {
    reachStep(tWriteStep::replacing, target);
    if (::rename(tmp.nativePath().constData(), QFile::encodeName(target).constData()) != 0)
      failWith(errno);
    tmp.release();
    const QFileInfo info(target);
    syncFolder(info.absolutePath());
    // What earlier saves of this file left when they were killed goes with this one.
    removeLeftoverTempFiles(info.absolutePath(), info.fileName());
  }

private:
  QString target;
  tTempFile tmp;
};

} // namespace

bool saveBytesAtomic(const QString &fileName, const QByteArray &bytes, QString *errorText) {
  return guardedWrite(errorText, [&] {
    tStagedFile file;
    file.stage(fileName, bytes);
    file.publish();
  });
}

bool saveBytesAtomicSet(const QList<QPair<QString, QByteArray>> &files, QString *failedFile,
                        QString *errorText, int *replaced) {
  if (failedFile)
    failedFile->clear();
  if (replaced)
    *replaced = 0;
  return guardedWrite(errorText, [&] {
    // Every temporary is removed with its slot when anything fails before its rename.
    std::vector<std::unique_ptr<tStagedFile>> staged;
    staged.reserve(size_t(files.size()));
    for (const auto &[name, bytes] : files) {
      if (failedFile)
        *failedFile = name;
      staged.push_back(std::make_unique<tStagedFile>());
      staged.back()->stage(name, bytes);
    }
    // Only renames are left: the part of the set that cannot be undone is as short as it gets.
    for (qsizetype i = 0; i < files.size(); ++i) {
      if (failedFile)
        *failedFile = files[i].first;
      staged[size_t(i)]->publish();
      if (replaced)
        ++*replaced;
    }
    if (failedFile)
      failedFile->clear();
  });
}

bool keepFileCopy(const QString &source, const QString &target, QString *why, bool *taken) {
  return guardedWrite(why, taken, [&] {
    // link() would link a symbolic link itself, not the file it names.
    const QByteArray from = QFile::encodeName(resolveWriteTarget(source));
    const QByteArray to = QFile::encodeName(target);
    if (nameTaken(target))
      failNameTaken(target);
    if (!onOtherFileSystem(target) && ::link(from.constData(), to.constData()) == 0)
      return;
    if (errno == EEXIST)
      failNameTaken(target);
    // Another file system, or one without links: a copy, whole or not at all.
    const int in = ::open(from.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (in < 0)
      failWith(errno);
    struct rCloser {
      int fd;
      ~rCloser() { ::close(fd); }
    } closeIn{in};
    struct stat st {};
    if (::fstat(in, &st) != 0)
      failWith(errno);
    if (!S_ISREG(st.st_mode))
      failWith(EINVAL);
    const QFileInfo info(target);
    tTempFile tmp;
    tmp.create(info.absolutePath(), info.fileName(), 0600);
    if (const int err = keepAttributesOf(tmp.handle(), st, from))
      failWith(err);
    std::vector<char> buffer(1 << 20);
    for (;;) {
      const ssize_t n = ::read(in, buffer.data(), buffer.size());
      if (n < 0) {
        if (errno == EINTR)
          continue;
        failWith(errno);
      }
      if (n == 0)
        break;
      tmp.writeAll(buffer.data(), n);
    }
    reachStep(tWriteStep::written, target);
    tmp.finish();
    reachStep(tWriteStep::replacing, target);
    publishNoReplace(tmp, target);
    syncFolder(info.absolutePath());
  });
}

bool keepFileCopyInFolder(const QString &source, const QString &target, QString *keptAs, QString *why) {
  if (keptAs)
    keptAs->clear();
  if (source.isEmpty() || target.isEmpty() || !nameTaken(source))
    return guardedWrite(why, [] { failWith(ENOENT); });
  return placeUnderFreeName(target, keptAs, why,
                            [&source](const QString &candidate, QString *cause, bool *taken) {
                              return keepFileCopy(source, candidate, cause, taken);
                            });
}

QString joinFolder(const QString &folder, const QString &file) {
  if (folder.isEmpty() || folder.endsWith(u'/') || folder.endsWith(u'\\'))
    return folder + file;
  return folder + u'/' + file;
}
