// Answer conversion: the items of a typed answer, taken from the AnswerLine
// one at a time, as strings (on the StringStack) or as numbers.
#pragma once

#include <cstdint>

#include "console/lineInput.h"
#include "runtime/extendedReal.h"

namespace daycount {

class ArithmeticUnit;
class StringValues;

struct ParsedNumber {
  ExtendedReal value;
  std::uint16_t consumed = 0;
};

// A number from `bytes`, looking at no more than `limit` bytes.
ParsedNumber parseNumber(ArithmeticUnit& unit, const std::uint8_t* bytes, std::uint16_t limit);
ParsedNumber parseDecimalNumber(ArithmeticUnit& unit, const std::uint8_t* bytes,
                                std::uint16_t limit);
ParsedNumber parseRadixNumber(ArithmeticUnit& unit, const std::uint8_t* bytes, std::uint16_t limit);

class AnswerConversion {
 public:
  AnswerConversion(AnswerLine& answer, StringValues& strings, ArithmeticUnit& unit)
      : answer_(answer), strings_(strings), unit_(unit) {}

  void skipBlanks();
  void nextStringItem();
  ExtendedReal nextNumberItem();

 private:
  // The read position moves up and the remaining count down together.
  void advance(std::uint16_t count);
  // Consumes a comma at the read position; false when there is none.
  bool skipComma();

  AnswerLine& answer_;
  StringValues& strings_;
  ArithmeticUnit& unit_;
};

}  // namespace daycount
