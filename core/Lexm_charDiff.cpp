#include "core/Lexm_charDiff.h"

#include <dtl/dtl.hpp>

namespace {

// Emits one changed region: its deletes and adds, each in text order, paired from the start.
void flushRegion(rCharDiff &d, std::vector<char16_t> &dels, std::vector<char16_t> &adds) {
  const std::size_t pairs = std::min(dels.size(), adds.size());
  for (std::size_t i = 0; i < pairs; ++i)
    d.changes.push_back({TChangeKind::ckModify, QChar(dels[i]), QChar(adds[i])});
  for (std::size_t i = pairs; i < dels.size(); ++i)
    d.changes.push_back({TChangeKind::ckDelete, QChar(dels[i]), QChar()});
  for (std::size_t i = pairs; i < adds.size(); ++i)
    d.changes.push_back({TChangeKind::ckAdd, QChar(), QChar(adds[i])});
  d.modifies += int(pairs);
  d.deletes += int(dels.size() - pairs);
  d.adds += int(adds.size() - pairs);
  dels.clear();
  adds.clear();
}

} // namespace

rCharDiff charDiff(const QString &text1, const QString &text2) {
  const std::vector<char16_t> a(reinterpret_cast<const char16_t *>(text1.constData()),
                                reinterpret_cast<const char16_t *>(text1.constData()) + text1.size());
  const std::vector<char16_t> b(reinterpret_cast<const char16_t *>(text2.constData()),
                                reinterpret_cast<const char16_t *>(text2.constData()) + text2.size());
  // Without deletesFirst: dtl would insert each delete into the middle of its script. The
  // regions are regrouped below, which puts a region's deletes before its adds all the same.
  dtl::Diff<char16_t, std::vector<char16_t>> diff(a, b);
  diff.compose();

  rCharDiff d;
  d.changes.reserve(std::max(a.size(), b.size()));
  std::vector<char16_t> dels;
  std::vector<char16_t> adds;
  for (const auto &[c, info] : diff.getSes().getSequence()) {
    switch (info.type) {
    case dtl::SES_DELETE:
      dels.push_back(c);
      break;
    case dtl::SES_ADD:
      adds.push_back(c);
      break;
    default:
      flushRegion(d, dels, adds);
      d.changes.push_back({TChangeKind::ckNone, QChar(c), QChar(c)});
      ++d.matches;
      break;
    }
  }
  flushRegion(d, dels, adds);
  return d;
}
