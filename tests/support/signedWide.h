// Signed 128-bit integers for the tests' exact rational arithmetic, as two's
// complement on the portable unsigned words, so that the same reference
// arithmetic runs on every host, with or without a 128-bit type of the
// compiler's. Division truncates toward zero, as for the built-in integers.
#pragma once

#include <cstdint>

#include "runtime/wideUnsigned.h"

namespace daycount::testing {

class SignedWide {
 public:
  constexpr SignedWide(long long value = 0)  // widens like an integer
      : bits_(PortableWide::ofWords(value < 0 ? ~std::uint64_t{0} : 0,
                                    static_cast<std::uint64_t>(value))) {}

  constexpr explicit operator int() const { return static_cast<int>(bits_.low()); }

  friend constexpr SignedWide operator-(SignedWide a) { return of(PortableWide{0} - a.bits_); }
  friend constexpr SignedWide operator+(SignedWide a, SignedWide b) {
    return of(a.bits_ + b.bits_);
  }
  friend constexpr SignedWide operator-(SignedWide a, SignedWide b) {
    return of(a.bits_ - b.bits_);
  }
  friend constexpr SignedWide operator*(SignedWide a, SignedWide b) {
    return of(a.bits_ * b.bits_);
  }
  friend constexpr SignedWide operator/(SignedWide a, SignedWide b) {
    const SignedWide quotient = of(magnitude(a) / magnitude(b));
    return a.negative() != b.negative() ? -quotient : quotient;
  }
  friend constexpr SignedWide operator%(SignedWide a, SignedWide b) {
    const SignedWide remainder = of(magnitude(a) % magnitude(b));
    return a.negative() ? -remainder : remainder;
  }
  friend constexpr SignedWide operator<<(SignedWide a, int count) { return of(a.bits_ << count); }

  constexpr SignedWide& operator*=(SignedWide b) { return *this = *this * b; }
  constexpr SignedWide& operator/=(SignedWide b) { return *this = *this / b; }
  constexpr SignedWide& operator++() { return *this = *this + 1; }
  constexpr SignedWide& operator--() { return *this = *this - 1; }

  friend constexpr bool operator==(SignedWide a, SignedWide b) { return a.bits_ == b.bits_; }
  friend constexpr bool operator<(SignedWide a, SignedWide b) {
    if (a.negative() != b.negative()) return a.negative();
    return a.bits_ < b.bits_;
  }
  friend constexpr bool operator>(SignedWide a, SignedWide b) { return b < a; }
  friend constexpr bool operator<=(SignedWide a, SignedWide b) { return !(b < a); }
  friend constexpr bool operator>=(SignedWide a, SignedWide b) { return !(a < b); }

 private:
  static constexpr SignedWide of(PortableWide bits) {
    SignedWide value;
    value.bits_ = bits;
    return value;
  }
  constexpr bool negative() const { return (bits_.high() >> 63) != 0; }
  static constexpr PortableWide magnitude(SignedWide a) {
    return a.negative() ? PortableWide{0} - a.bits_ : a.bits_;
  }

  PortableWide bits_;
};

}  // namespace daycount::testing
