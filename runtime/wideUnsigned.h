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
  // Division (divisor != 0): by a 64-bit divisor in 32-bit digits, the
  // quotients of the division in the software arithmetic among them; by a
  // wider one a quotient bit a step.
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
  // (high x 2^64 + low) / divisor for high < divisor, the quotient fitting
  // 64 bits: schoolbook division of four 32-bit digits by two, the divisor
  // normalised so that each estimated quotient digit is at most two too large.
  static constexpr std::uint64_t divideWords(std::uint64_t high, std::uint64_t low,
                                             std::uint64_t divisor, std::uint64_t& remainder) {
    constexpr std::uint64_t base = std::uint64_t{1} << 32;
    const int shift = std::countl_zero(divisor);
    divisor <<= shift;
    const std::uint64_t divisorHigh = divisor >> 32, divisorLow = divisor & 0xFFFFFFFF;
    const std::uint64_t top = shift == 0 ? high : high << shift | low >> (64 - shift);
    const std::uint64_t rest = low << shift;
    const std::uint64_t digits[2] = {rest >> 32, rest & 0xFFFFFFFF};
    std::uint64_t partial = top;
    std::uint64_t quotient = 0;
    for (const std::uint64_t digit : digits) {
      std::uint64_t estimate = partial / divisorHigh;
      std::uint64_t estimateRest = partial - estimate * divisorHigh;
      while (estimate >= base || estimate * divisorLow > (estimateRest << 32 | digit)) {
        --estimate;
        estimateRest += divisorHigh;
        if (estimateRest >= base) break;
      }
      partial = (partial << 32 | digit) - estimate * divisor;  // modulo 2^64: below the divisor
      quotient = quotient << 32 | estimate;
    }
    remainder = partial >> shift;
    return quotient;
  }
  static constexpr PortableWide divide(PortableWide a, PortableWide b, PortableWide& remainder) {
    if (b.high_ == 0) {
      std::uint64_t low = 0;
      const std::uint64_t high = a.high_ / b.low_;
      const std::uint64_t quotient = divideWords(a.high_ % b.low_, a.low_, b.low_, low);
      remainder = PortableWide(low);
      return ofWords(high, quotient);
    }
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
