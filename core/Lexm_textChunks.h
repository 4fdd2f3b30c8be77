#pragma once
// Texts carved from shared blocks. A reader that makes hundreds of thousands of short texts
// (a dictionary, a string table) gives each text its own QString only in name: the text is a
// slice of a larger block, which lives as long as any slice of it does. That saves a heap
// block per text (its header and rounding, about 30 bytes for a text of 40 characters) and
// the time to allocate and free it. A slice is an ordinary QString: a copy shares it, a
// change detaches it (or, once it holds the block alone, grows in place over texts nobody
// holds any more), and a NUL unit follows it, as QString::utf16() promises.
#include <QString>

// The n units of block from start on, sharing block's data. start must lie inside block and
// start[n] must be a NUL unit.
QString sliceOfText(const QString &block, const QChar *start, qsizetype n);

// Slices of one block handed out by the batch: the block's reference count is raised once
// for the whole batch instead of once per slice (an atomic add is a full barrier and cost a
// table reader as much as the rest of making its entry). The references not taken go back
// when the batch ends. block must outlive the batch and stay unchanged.
class tSliceBatch {
public:
  tSliceBatch(const QString &block, qsizetype count);
  ~tSliceBatch();
  tSliceBatch(const tSliceBatch &) = delete;
  tSliceBatch &operator=(const tSliceBatch &) = delete;

  // As sliceOfText; at most count times.
  QString take(const QChar *start, qsizetype n);

private:
  const QString &block;
  qsizetype left = 0; // references taken and not yet handed out
};

// Copies texts into blocks of its own, each text followed by a NUL unit.
class tTextChunks {
public:
  // Units per block; a text of more than a quarter of it gets a string of its own.
  static constexpr qsizetype chunkUnits = 32768;

  // A text of n UTF-16 units given as 2n little-endian bytes, at any alignment.
  QString addUtf16Le(const char *bytes, qsizetype n);

private:
  QString chunk; // the block being filled; the texts handed out lie before used
  qsizetype used = 0;
};
