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

namespace {

// dtl's script of a against b, appended to d.
void composeInto(rCharDiff &d, const char16_t *a, qsizetype na, const char16_t *b, qsizetype nb) {
  const std::vector<char16_t> va(a, a + na);
  const std::vector<char16_t> vb(b, b + nb);
  // Without deletesFirst: dtl would insert each delete into the middle of its script. The
  // regions are regrouped below, which puts a region's deletes before its adds all the same.
  dtl::Diff<char16_t, std::vector<char16_t>> diff(va, vb);
  diff.compose();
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
}

void addMatches(rCharDiff &d, const char16_t *a, qsizetype n) {
  for (qsizetype i = 0; i < n; ++i)
    d.changes.push_back({TChangeKind::ckNone, QChar(a[i]), QChar(a[i])});
  d.matches += int(n);
}

// One changed region of all of a and all of b, with no search inside it.
void addRegion(rCharDiff &d, const char16_t *a, qsizetype na, const char16_t *b, qsizetype nb) {
  std::vector<char16_t> dels(a, a + na);
  std::vector<char16_t> adds(b, b + nb);
  flushRegion(d, dels, adds);
}

std::vector<QStringView> linesOf(QStringView t) {
  std::vector<QStringView> lines;
  qsizetype start = 0;
  for (qsizetype i = 0; i < t.size(); ++i)
    if (t[i] == u'\n') {
      lines.push_back(t.mid(start, i + 1 - start));
      start = i + 1;
    }
  if (start < t.size())
    lines.push_back(t.mid(start));
  return lines;
}

// Two long texts: their lines are matched first, then the characters of each changed run of
// lines, as long as the character compares together stay within what one compare of
// charDiffRoom characters may cost. A real text breaks into paragraphs and compares exactly;
// a flood of lines, or of differences, becomes changed regions.
void composeLong(rCharDiff &d, QStringView a, QStringView b) {
  const auto *ua = reinterpret_cast<const char16_t *>(a.data());
  const auto *ub = reinterpret_cast<const char16_t *>(b.data());
  const std::vector<QStringView> la = linesOf(a);
  const std::vector<QStringView> lb = linesOf(b);
  if (qsizetype(la.size() + lb.size()) > charDiffRoom) {
    addRegion(d, ua, a.size(), ub, b.size());
    return;
  }
  dtl::Diff<QStringView, std::vector<QStringView>> diff(la, lb);
  diff.compose();
  qint64 budget = qint64(charDiffRoom) * charDiffRoom;
  qsizetype at = 0; // in a
  qsizetype bt = 0; // in b
  qsizetype dels = 0;
  qsizetype adds = 0;
  auto flush = [&] {
    if (dels + adds > 0) {
      const qint64 cost = qint64(dels + adds) * (dels + adds);
      if (cost <= budget) {
        budget -= cost;
        composeInto(d, ua + at, dels, ub + bt, adds);
      } else {
        addRegion(d, ua + at, dels, ub + bt, adds);
      }
    }
    at += dels;
    bt += adds;
    dels = adds = 0;
  };
  for (const auto &[line, info] : diff.getSes().getSequence()) {
    switch (info.type) {
    case dtl::SES_DELETE:
      dels += line.size();
      break;
    case dtl::SES_ADD:
      adds += line.size();
      break;
    default:
      flush();
      addMatches(d, ua + at, line.size());
      at += line.size();
      bt += line.size();
      break;
    }
  }
  flush();
}

} // namespace

rCharDiff charDiff(const QString &text1, const QString &text2) {
  const auto *a = reinterpret_cast<const char16_t *>(text1.constData());
  const auto *b = reinterpret_cast<const char16_t *>(text2.constData());
  const qsizetype na = text1.size();
  const qsizetype nb = text2.size();
  rCharDiff d;
  d.changes.reserve(size_t(std::max(na, nb)));
  if (na + nb <= charDiffRoom) {
    composeInto(d, a, na, b, nb);
    return d;
  }
  qsizetype head = 0;
  while (head < na && head < nb && a[head] == b[head])
    ++head;
  qsizetype tail = 0;
  while (tail < na - head && tail < nb - head && a[na - 1 - tail] == b[nb - 1 - tail])
    ++tail;
  addMatches(d, a, head);
  const qsizetype ma = na - head - tail;
  const qsizetype mb = nb - head - tail;
  if (ma + mb <= charDiffRoom)
    composeInto(d, a + head, ma, b + head, mb);
  else
    composeLong(d, QStringView(text1).mid(head, ma), QStringView(text2).mid(head, mb));
  addMatches(d, a + na - tail, tail);
  return d;
}
