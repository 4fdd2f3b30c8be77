#pragma once
// A set of enumeration members stored as one bit per member ordinal, so the bit positions
// that reach files (the status byte of user dictionaries) are the members' own numbers.
#include <cstdint>
#include <initializer_list>
#include <type_traits>

template <typename E, typename S> class tEnumSet {
  static_assert(std::is_enum_v<E>);
  static_assert(std::is_unsigned_v<S>);

public:
  using storage_type = S;

  constexpr tEnumSet() = default;
  constexpr tEnumSet(std::initializer_list<E> members) {
    for (E e : members)
      v |= bit(e);
  }

  static constexpr S bit(E e) { return S(S(1) << unsigned(e)); }
  static constexpr tEnumSet fromBits(S bits) {
    tEnumSet r;
    r.v = bits;
    return r;
  }
  constexpr S bits() const { return v; }

  constexpr bool contains(E e) const { return (v & bit(e)) != 0; }
  constexpr bool empty() const { return v == 0; }
  constexpr void include(E e) { v = S(v | bit(e)); }
  constexpr void exclude(E e) { v = S(v & ~bit(e)); }
  constexpr void set(E e, bool on) { on ? include(e) : exclude(e); }
  constexpr void clear() { v = 0; }

  constexpr tEnumSet operator+(tEnumSet o) const { return fromBits(S(v | o.v)); }
  constexpr tEnumSet operator-(tEnumSet o) const { return fromBits(S(v & ~o.v)); }
  constexpr tEnumSet operator*(tEnumSet o) const { return fromBits(S(v & o.v)); }
  constexpr tEnumSet &operator+=(tEnumSet o) { return *this = *this + o; }
  constexpr tEnumSet &operator-=(tEnumSet o) { return *this = *this - o; }
  constexpr bool operator==(const tEnumSet &) const = default;

private:
  S v = 0;
};
