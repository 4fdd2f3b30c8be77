#pragma once
// The growable array that holds a function's instructions and their arguments. It is a
// vector of plain values with one addition: a reader can be handed room past the end, write
// the values there through a cursor of its own and set the size once. A vector would have
// written default values over that room first, or updated its end in memory on every
// push_back; for the hundreds of thousands of values of a big script either costs more than
// reading them.
#include <QtGlobal>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <type_traits>

template <class T> class tPexArray {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                "the room handed out is raw memory, and growing copies bytes");

public:
  tPexArray() = default;
  tPexArray(const tPexArray &other) { *this = other; }
  tPexArray(tPexArray &&other) noexcept { swap(other); }
  tPexArray &operator=(const tPexArray &other) {
    if (this != &other) {
      n = 0;
      T *to = room(other.n);
      if (other.n)
        std::memcpy(static_cast<void *>(to), other.data(), other.n * sizeof(T));
      n = other.n;
    }
    return *this;
  }
  tPexArray &operator=(tPexArray &&other) noexcept {
    tPexArray taken(std::move(other));
    swap(taken);
    return *this;
  }
  void swap(tPexArray &other) noexcept {
    std::swap(buf, other.buf);
    std::swap(n, other.n);
    std::swap(cap, other.cap);
  }

  size_t size() const { return n; }
  bool empty() const { return n == 0; }
  size_t capacity() const { return cap; }
  T *data() { return buf.get(); }
  const T *data() const { return buf.get(); }
  T &operator[](size_t i) { return buf.get()[i]; }
  const T &operator[](size_t i) const { return buf.get()[i]; }
  T &back() { return buf.get()[n - 1]; }
  const T &back() const { return buf.get()[n - 1]; }
  T *begin() { return data(); }
  T *end() { return data() + n; }
  const T *begin() const { return data(); }
  const T *end() const { return data() + n; }
  operator std::span<const T>() const { return {data(), n}; }

  T &push_back(const T &value) {
    T *at = room(1);
    ::new (static_cast<void *>(at)) T(value);
    ++n;
    return *at;
  }
  T &emplace_back() { return push_back(T()); }

  // Room for count more values after the last one, not yet part of the array: write them,
  // then take them in with setWrittenSize. Moves the values when it grows.
  T *room(size_t count) {
    if (cap - n < count)
      regrow(std::max(n + count, 2 * cap));
    return data() + n;
  }
  // Gives back the room when more than half of it is unused, so that room handed out for more
  // values than came does not stay held.
  void shrinkWhenSparse() {
    if (cap - n > n)
      regrow(n);
  }
  // The values up to size were written (size at most the capacity).
  void setWrittenSize(size_t size) {
    Q_ASSERT(size <= cap);
    n = size;
  }

private:
  struct tFree {
    void operator()(T *p) const { ::operator delete(static_cast<void *>(p)); }
  };

  void regrow(size_t capacity) {
    std::unique_ptr<T, tFree> grown(static_cast<T *>(::operator new(capacity * sizeof(T))));
    if (n)
      std::memcpy(static_cast<void *>(grown.get()), data(), n * sizeof(T));
    buf = std::move(grown);
    cap = capacity;
  }

  std::unique_ptr<T, tFree> buf;
  size_t n = 0;
  size_t cap = 0;
};
