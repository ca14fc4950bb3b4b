// Answer conversion of numbers: the number items of the AnswerLine, decimal
// ("-12.5E3", exponent letters E e D d) and radix ("&H1F", "&O17", "&Q17",
// "&B101", "&17": 16-bit patterns read as signed integers).
//
// Nothing here is ever reported as a bad answer: text that is not a number
// gives 0 or the value of its leading numeric part, and what follows is left
// for the next item. The arithmetic runs under defaultWord, so a power
// of ten beyond the ExtendedReal range is an arithmetic fault that the
// caller's store check reports.
#include "console/answerConversion.h"

#include <algorithm>

#include "console/numberFormatting.h"
#include "runtime/arithmeticUnit.h"

namespace daycount {

namespace {

constexpr int collectedDigits = 18;  // 999 999 999 999 999 999 < 2^63: exact
constexpr int exponentSaturation = 9999;
constexpr int decimalExponentBound = 4933;  // 10^4933 is beyond the ExtendedReal range
constexpr SingleReal overflowValue = 0x1p127f;

constexpr bool isBlank(std::uint8_t byte) { return byte == ' ' || byte == '\t' || byte == '\n'; }
constexpr bool isDigit(std::uint8_t byte) { return byte >= '0' && byte <= '9'; }
constexpr std::uint8_t upperCase(std::uint8_t byte) {
  return byte >= 'a' && byte <= 'z' ? static_cast<std::uint8_t>(byte - 'a' + 'A') : byte;
}
// The letters that start a decimal number's exponent.
constexpr bool isExponentLetter(std::uint8_t byte) {
  const std::uint8_t upper = upperCase(byte);
  return upper == 'E' || upper == 'D';
}

// The value of a radix digit, 0 to 35; 36 for a byte that is no digit.
constexpr unsigned radixDigitValue(std::uint8_t byte) {
  const std::uint8_t upper = upperCase(byte);
  if (isDigit(upper)) return upper - '0';
  if (upper >= 'A' && upper <= 'Z') return upper - 'A' + 10u;
  return 36;
}

// "B" 2, "H" 16, "O" and "Q" 8; 0 for a byte that selects no radix.
constexpr unsigned radixOfLetter(std::uint8_t byte) {
  switch (upperCase(byte)) {
    case 'B': return 2;
    case 'H': return 16;
    case 'O':
    case 'Q': return 8;
    default: return 0;
  }
}

// A "+" or "-" at `position` is taken; true for "-".
bool takeSign(const std::uint8_t* bytes, std::uint16_t limit, std::uint16_t& position) {
  if (position >= limit || (bytes[position] != '+' && bytes[position] != '-')) return false;
  return bytes[position++] == '-';
}

ExtendedReal withSign(ArithmeticUnit& unit, ExtendedReal value, bool negative) {
  return negative ? unit.negate(value) : value;
}

}  // namespace

ParsedNumber parseNumber(ArithmeticUnit& unit, const std::uint8_t* bytes, std::uint16_t limit) {
  if (limit > 0 && bytes[0] == '&') return parseRadixNumber(unit, bytes, limit);
  return parseDecimalNumber(unit, bytes, limit);
}

ParsedNumber parseRadixNumber(ArithmeticUnit& unit, const std::uint8_t* bytes,
                              std::uint16_t limit) {
  std::uint16_t position = 1;  // the "&"
  // Without a radix letter the byte behind the "&" is the first octal digit.
  unsigned radix = 8;
  if (position < limit && radixOfLetter(bytes[position]) != 0) {
    radix = radixOfLetter(bytes[position]);
    ++position;
  }
  std::uint32_t value = 0;  // [0, 65535]
  bool anyDigit = false;
  while (position < limit) {
    const unsigned digit = radixDigitValue(bytes[position]);
    if (digit >= radix) break;
    ++position;
    value = value * radix + digit;
    anyDigit = true;
    if (value > 0xFFFF) return {unit.constant(0), position};
  }
  if (!anyDigit) return {unit.constant(0), position};
  return {unit.constant(static_cast<std::int16_t>(value)), position};
}

ParsedNumber parseDecimalNumber(ArithmeticUnit& unit, const std::uint8_t* bytes,
                                std::uint16_t limit) {
  std::uint16_t position = 0;
  const bool negative = takeSign(bytes, limit, position);

  std::uint64_t significandAccumulator = 0;
  int significantDigits = 0;  // counted, the first 18 collected
  int pointPosition = 0;      // P: significant digits in front of the point
  bool anyDigit = false;
  bool seenPoint = false;
  for (; position < limit; ++position) {
    const std::uint8_t byte = bytes[position];
    if (isDigit(byte)) {
      anyDigit = true;
      if (significantDigits == 0 && byte == '0') {
        // A leading zero: behind the point it moves the first digit right.
        if (seenPoint) --pointPosition;
        continue;
      }
      if (significantDigits < collectedDigits) {
        significandAccumulator = significandAccumulator * 10 + (byte - '0');
      }
      ++significantDigits;
      if (!seenPoint) ++pointPosition;
    } else if (byte == '.' && !seenPoint) {
      seenPoint = true;
    } else {
      break;
    }
  }
  const auto zero = [&] { return withSign(unit, unit.constant(0), negative); };
  if (!anyDigit) return {zero(), position};

  int exponent = 0;
  if (position < limit) {
    if (isExponentLetter(bytes[position])) {
      ++position;
      const bool exponentNegative = takeSign(bytes, limit, position);
      for (; position < limit && isDigit(bytes[position]); ++position) {
        exponent = std::min(exponent * 10 + (bytes[position] - '0'), exponentSaturation);
      }
      if (exponentNegative) exponent = -exponent;
    }
  }
  if (significantDigits == 0) return {zero(), position};

  const int decimalExponent = pointPosition + exponent;  // X: 0.d1d2... x 10^X
  if (decimalExponent >= decimalExponentBound) {
    return {withSign(unit, unit.load(overflowValue), negative), position};
  }
  if (decimalExponent <= -decimalExponentBound) return {zero(), position};

  const ExtendedReal significand = unit.constant(static_cast<std::int64_t>(significandAccumulator));
  const int n = decimalExponent - std::min(significantDigits, collectedDigits);  // [-4950, 4931]
  ExtendedReal value = significand;
  if (n != 0) {
    const ExtendedReal power =
        scaleByPowerOfTen(unit, unit.constant(1), static_cast<std::int16_t>(n < 0 ? -n : n));
    value = n > 0 ? unit.multiply(significand, power) : unit.divide(significand, power);
  }
  return {withSign(unit, value, negative), position};
}

void AnswerConversion::skipBlanks() {
  while (answer_.remaining > 0 && isBlank(answer_.bytes[answer_.readPosition])) advance(1);
}

ExtendedReal AnswerConversion::nextNumberItem() {
  skipBlanks();
  const ParsedNumber number =
      parseNumber(unit_, answer_.bytes.data() + answer_.readPosition, answer_.remaining);
  advance(number.consumed);
  skipBlanks();
  if (skipComma()) skipBlanks();
  return number.value;
}

void AnswerConversion::advance(std::uint16_t count) {
  answer_.readPosition = static_cast<std::uint16_t>(answer_.readPosition + count);
  answer_.remaining = static_cast<std::uint16_t>(answer_.remaining - count);
}

bool AnswerConversion::skipComma() {
  if (answer_.remaining == 0 || answer_.bytes[answer_.readPosition] != ',') return false;
  advance(1);
  return true;
}

}  // namespace daycount
