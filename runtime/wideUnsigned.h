// Unsigned 128-bit integers, for the exact intermediate results of the
// software arithmetic: the compiler's own type where it has one (64-bit
// hosts), else PortableWide, two 64-bit words. PortableWide is compiled on
// every host, so that it is tested against the compiler's type where both
// exist.
#pragma once

#include <bit>
#include <cstdint>

namespace daycount {

// Arithmetic modulo 2^128 on a high and a low word, with the operators of an
// unsigned integer that the arithmetic uses. A 64-bit word widens to it
// implicitly, as an integer would.
class PortableWide {
 public:
  constexpr PortableWide() = default;
  constexpr PortableWide(std::uint64_t low) : low_(low) {}
  static constexpr PortableWide ofWords(std::uint64_t high, std::uint64_t low) {
    PortableWide value(low);
    value.high_ = high;
    return value;
  }

  constexpr std::uint64_t high() const { return high_; }
  constexpr std::uint64_t low() const { return low_; }
  constexpr explicit operator std::uint64_t() const { return low_; }
  constexpr explicit operator bool() const { return (high_ | low_) != 0; }

  friend constexpr bool operator==(PortableWide a, PortableWide b) {
    return a.high_ == b.high_ && a.low_ == b.low_;
  }
  friend constexpr bool operator<(PortableWide a, PortableWide b) {
    return a.high_ != b.high_ ? a.high_ < b.high_ : a.low_ < b.low_;
  }
  friend constexpr bool operator>(PortableWide a, PortableWide b) { return b < a; }
  friend constexpr bool operator<=(PortableWide a, PortableWide b) { return !(b < a); }
  friend constexpr bool operator>=(PortableWide a, PortableWide b) { return !(a < b); }

  friend constexpr PortableWide operator~(PortableWide a) { return ofWords(~a.high_, ~a.low_); }
  friend constexpr PortableWide operator&(PortableWide a, PortableWide b) {
    return ofWords(a.high_ & b.high_, a.low_ & b.low_);
  }
  friend constexpr PortableWide operator|(PortableWide a, PortableWide b) {
    return ofWords(a.high_ | b.high_, a.low_ | b.low_);
  }
  friend constexpr PortableWide operator+(PortableWide a, PortableWide b) {
    const std::uint64_t low = a.low_ + b.low_;
    return ofWords(a.high_ + b.high_ + (low < a.low_ ? 1 : 0), low);
  }
  friend constexpr PortableWide operator-(PortableWide a, PortableWide b) {
    return ofWords(a.high_ - b.high_ - (a.low_ < b.low_ ? 1 : 0), a.low_ - b.low_);
  }
  // Shifts by 0 to 127 places, as for the built-in type.
  friend constexpr PortableWide operator<<(PortableWide a, int count) {
    if (count == 0) return a;
    if (count >= 64) return ofWords(a.low_ << (count - 64), 0);
    return ofWords(a.high_ << count | a.low_ >> (64 - count), a.low_ << count);
  }
  friend constexpr PortableWide operator>>(PortableWide a, int count) {
    if (count == 0) return a;
    if (count >= 64) return ofWords(0, a.high_ >> (count - 64));
    return ofWords(a.high_ >> count, a.low_ >> count | a.high_ << (64 - count));
  }
  constexpr PortableWide& operator<<=(int count) { return *this = *this << count; }
  constexpr PortableWide& operator>>=(int count) { return *this = *this >> count; }

  // The full product of the low words, from four products of 32-bit halves,
  // plus the cross products that reach the high word.
  friend constexpr PortableWide operator*(PortableWide a, PortableWide b) {
    const std::uint64_t a0 = a.low_ & 0xFFFFFFFF, a1 = a.low_ >> 32;
    const std::uint64_t b0 = b.low_ & 0xFFFFFFFF, b1 = b.low_ >> 32;
    const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    const std::uint64_t middle = (p00 >> 32) + (p01 & 0xFFFFFFFF) + (p10 & 0xFFFFFFFF);
    const std::uint64_t low = (middle << 32) | (p00 & 0xFFFFFFFF);
    const std::uint64_t high = p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32);
    return ofWords(high + a.high_ * b.low_ + a.low_ * b.high_, low);
  }
  // Long division, one quotient bit a step from the divisor's leading bit
  // aligned with the dividend's (divisor != 0).
  friend constexpr PortableWide operator/(PortableWide a, PortableWide b) {
    PortableWide remainder;
    return divide(a, b, remainder);
  }
  friend constexpr PortableWide operator%(PortableWide a, PortableWide b) {
    PortableWide remainder;
    divide(a, b, remainder);
    return remainder;
  }

 private:
  static constexpr int bitLength(PortableWide a) {
    return a.high_ != 0 ? 128 - std::countl_zero(a.high_) : 64 - std::countl_zero(a.low_);
  }
  static constexpr PortableWide divide(PortableWide a, PortableWide b, PortableWide& remainder) {
    PortableWide quotient;
    remainder = a;
    if (remainder < b) return quotient;
    for (int place = bitLength(a) - bitLength(b); place >= 0; --place) {
      const PortableWide part = b << place;
      quotient <<= 1;
      if (remainder >= part) {
        remainder = remainder - part;
        quotient = quotient | 1;
      }
    }
    return quotient;
  }

  std::uint64_t high_ = 0;
  std::uint64_t low_ = 0;
};

#if defined(__SIZEOF_INT128__)
__extension__ typedef unsigned __int128 Wide;
#else
using Wide = PortableWide;
#endif

}  // namespace daycount
