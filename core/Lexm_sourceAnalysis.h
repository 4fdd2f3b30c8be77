#pragma once
// What the source analysis of an entry leaves for the heuristic translation: the comparison
// text and the word hashes, in one block of exactly their size. A loaded dictionary holds
// hundreds of thousands of them: as a QString and a word list of its own each entry paid two
// heap blocks with their headers and rounding (about 150 bytes for a text of 40 characters)
// and 32 bytes of handles; here it pays one block, carved from slabs of blocks of its size
// class (core/Lexm_slabPool.h), and one pointer. Nothing analysed holds no block.
#include <QStringView>
#include <QtGlobal>

#include <cstddef>

// Word hashes as a read-only run: an entry's, or a list's.
class tWordSpan {
public:
  tWordSpan() = default;
  tWordSpan(const quint32 *p, int n) : p(p), n(n) {}

  int size() const { return n; }
  int count() const { return n; }
  bool isEmpty() const { return n == 0; }
  quint32 operator[](int i) const { return p[i]; }
  const quint32 *begin() const { return p; }
  const quint32 *end() const { return p + n; }
  bool contains(quint32 h) const {
    for (const quint32 v : *this)
      if (v == h)
        return true;
    return false;
  }

private:
  const quint32 *p = nullptr;
  int n = 0;
};

class tSourceAnalysis {
public:
  // Longest comparison text a block holds (the analysis cuts it to 200 units at most).
  static constexpr int maxTextUnits = 0xFFFF;
  static constexpr int maxWords = 255;

  tSourceAnalysis() = default;
  tSourceAnalysis(const tSourceAnalysis &o) { assign(o.text(), o.words().begin(), o.words().size()); }
  tSourceAnalysis(tSourceAnalysis &&o) noexcept : block(o.block) { o.block = nullptr; }
  tSourceAnalysis &operator=(const tSourceAnalysis &o) {
    if (this != &o)
      assign(o.text(), o.words().begin(), o.words().size());
    return *this;
  }
  tSourceAnalysis &operator=(tSourceAnalysis &&o) noexcept {
    if (this != &o) {
      release();
      block = o.block;
      o.block = nullptr;
    }
    return *this;
  }
  ~tSourceAnalysis() { release(); }

  // The block for this text and these hashes (text and words may lie in the block replaced).
  // Throws std::bad_alloc when there is no room, std::length_error when the text is longer than
  // maxTextUnits or wordCount is not within 0..maxWords; the analysis held before stays then.
  void assign(QStringView text, const quint32 *words, int wordCount);
  void clear() { release(); }

  QStringView text() const;
  tWordSpan words() const;

  // Slabs that hold at least one block, for the benches' count of what entries hold.
  static std::size_t slabCount();
  // Gives the empty slabs beyond a small reserve back to the system.
  static void trim() noexcept;

private:
  struct rBlock;
  void release() noexcept;
  rBlock *block = nullptr;
};
