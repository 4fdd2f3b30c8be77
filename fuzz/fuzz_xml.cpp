// Feeds arbitrary bytes to the XML exchange-file reader. What it accepts must be sorted and free
// of duplicates per table, with every line break as CR LF; written back by the export's writer
// and read again, the same entries must come back, so the writer is checked on every text the
// reader lets through.
#include "core/Lexm_sortedLists.h"
#include "dictionary/Lexm_xmlExport.h"
#include "dictionary/Lexm_xmlImport.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char *what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

bool onlyCrLfBreaks(const QString &s) {
  for (qsizetype i = 0; i < s.size(); ++i) {
    if (s[i] == u'\r' && (i + 1 >= s.size() || s[i + 1] != u'\n'))
      return false;
    if (s[i] == u'\n' && (i == 0 || s[i - 1] != u'\r'))
      return false;
  }
  return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
  tSkyStrLists lists;
  if (!readXmlEntries(bytes, lists)) {
    for (const tSkyStrList &l : lists)
      if (!l.empty())
        fail("a refused document left entries");
    return 0;
  }
  tSkyStrRefLists refs;
  for (size_t t = 0; t < 3; ++t) {
    for (size_t i = 0; i < lists[t].size(); ++i) {
      const tSkyStr *e = lists[t][i].get();
      if (e->listIndex != t)
        fail("an entry in the list of another table");
      if (i > 0 && cmpStringFull(lists[t][i - 1].get(), e) >= 0)
        fail("entries out of order or doubled");
      if (!onlyCrLfBreaks(e->gS) || !onlyCrLfBreaks(e->gTrans))
        fail("a line break other than CR LF");
      refs[t].push_back(lists[t][i].get());
    }
  }

  QByteArray written;
  if (!buildXmlBytes(refs, {QStringLiteral("addon"), QStringLiteral("english"), QStringLiteral("french")},
                     written))
    return 0; // a character reference brought in a text the writer must refuse
  tSkyStrLists back;
  if (!readXmlEntries(written, back))
    fail("the writer made a document the reader refuses");
  for (size_t t = 0; t < 3; ++t) {
    if (back[t].size() != lists[t].size())
      fail("an exported document read back with another number of entries");
    for (size_t i = 0; i < lists[t].size(); ++i)
      if (cmpStringFull(back[t][i].get(), lists[t][i].get()) != 0 ||
          back[t][i]->sparams != lists[t][i]->sparams)
        fail("an entry changed through a write and a read");
  }
  return 0;
}
