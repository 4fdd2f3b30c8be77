// Feeds arbitrary bytes to the compiled-script reader with a small name list. A script it
// accepts must write back byte for byte untouched, and, with every string replaced, read
// again to the same number of strings and the same end of its body. Its listing is built
// too, open and with everything folded: one line record per line, within the listing's room.
#include "papyrus/Lexm_pexListing.h"
#include "papyrus/Lexm_pexWrite.h"
#include "papyrus/Lexm_scriptPex.h"

#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void fail(const char *what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

void checkListing(tPexScript &script, qsizetype fileSize) {
  QStringList lines;
  pexGenerateListing(script, lines);
  if (size_t(lines.size()) != script.pexFeedback.LineList.size())
    fail("a listing line has no line record");
  qsizetype chars = 0;
  for (const QString &l : lines)
    chars += l.size();
  // The room the listing's characters and lines share, and the line that says it was cut.
  if (chars > 1000 * 1000 + 16 * fileSize + 1000)
    fail("the listing outgrew its room");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
  const QStringList procs{QStringLiteral("GotoState"), QStringLiteral("Trace")};
  tPexScript script;
  if (!pexParse(script, bytes, procs))
    return 0;
  if (script.bodyComplete) {
    checkListing(script, bytes.size());
    script.pexFeedback.varOpen = script.pexFeedback.propOpen = false;
    for (const auto &obj : script.pexObjects)
      for (TPexState &st : obj->states)
        st.open = false;
    checkListing(script, bytes.size());
  }
  const tPexTexts untouched(script.pexStringTable.size());
  if (pexBuildFile(script, untouched, nullptr) != bytes)
    fail("an untouched script was not written back byte for byte");

  tPexTexts changed;
  for (size_t i = 0; i < script.pexStringTable.size(); ++i)
    changed.emplace_back(QStringLiteral("\u00E9%1").arg(i));
  const QByteArray written = pexBuildFile(script, changed, nullptr);
  tPexScript again;
  if (!pexParse(again, written, procs))
    fail("a rewritten script was refused");
  if (again.pexStringTable.size() != script.pexStringTable.size() ||
      again.bodyComplete != script.bodyComplete)
    fail("a rewritten script read differently");
  return 0;
}
