/*
 * Checks the conversion of typed answers to numbers on each arithmetic model: the bytes consumed,
 * the value in the working format, and the fault left pending. Tables pin chosen answers, as
 * stored singles and as unrounded working values; random decimal answers are then compared with a
 * second reader, referenceParse, that computes with exact integers. A fault stays in
 * work.pendingArithmeticError until it is cleared, so the loops that can raise one reset it after
 * each answer.
 */
#include "console/answerConversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>
#include <random>
#include <string>

#include "tests/support/arithmeticHarness.h"
#include "tests/support/exactExtended.h"

namespace daycount {
namespace {

using namespace daycount::testing;

class AnswerConversionTest : public OnEachModel {
 protected:
  // Passes the text as bytes with a 16-bit length, so the conversion is told where the answer ends
  // and needs no terminator.
  ParsedNumber parse(const std::string& answer) {
    return parseNumber(unit, reinterpret_cast<const std::uint8_t*>(answer.data()),
                       static_cast<std::uint16_t>(answer.size()));
  }
};

// The significand has just its top bit set, which is 1.0 in this format. The value fits a single,
// whose largest number is just under 2^128, so storing it raises no fault.
constexpr ExtendedReal twoTo127{0x8000000000000000, extendedExponentBias + 127};

struct NumberCase {
  const char* answer;
  // Counts everything the reader took, including a sign, a point or an exponent letter with no
  // digits after it: 3 for "12E", but 2 for "12abc".
  std::uint16_t consumed;
  std::optional<SingleReal> stored;  // none: the number faults before it can be used
  RuntimeErrorCode fault;            // pending after the caller's store
};

// For the rows near the bounds, X is the exponent when the number is written as 0.ddd times a
// power of ten. "1E4931" has X = 4932 and is really computed, so its store overflows; "1E4932" has
// X = 4933 and yields 2^127 without a fault.
const NumberCase numberCases[] = {
    {"", 0, 0.0f, 0},
    {"12", 2, 12.0f, 0},
    {"0", 1, 0.0f, 0},
    {"007", 3, 7.0f, 0},
    {"12d", 3, 12.0f, 0},
    {"+12", 3, 12.0f, 0},
    {"-12", 3, -12.0f, 0},
    {"1.5", 3, 1.5f, 0},
    {".5", 2, 0.5f, 0},
    {"5.", 2, 5.0f, 0},
    {"0012.50", 7, 12.5f, 0},
    {"1E3", 3, 1000.0f, 0},
    {"1e-2", 4, 0.01f, 0},
    {"1D2", 3, 100.0f, 0},
    {"1d+2", 4, 100.0f, 0},
    {"1.2.3", 3, 1.2f, 0},
    {"12abc", 2, 12.0f, 0},
    {"1 2", 1, 1.0f, 0},
    {"12,5", 2, 12.0f, 0},
    {"12E", 3, 12.0f, 0},
    {"12e+", 4, 12.0f, 0},
    {"12!", 2, 12.0f, 0},
    {"12#", 2, 12.0f, 0},
    {"0.1", 3, 0.1f, 0},
    {"3.14159265358979323846", 22, 3.14159265f, 0},
    {"15.5", 4, 15.5f, 0},
    {"2299160.5", 9, 2299160.5f, 0},
    // No digits: 0, negative with a "-"; the sign and a point are consumed.
    {"abc", 0, 0.0f, 0},
    {"+", 1, 0.0f, 0},
    {".", 1, 0.0f, 0},
    {"E5", 0, 0.0f, 0},
    {"-", 1, -0.0f, 0},
    {"-0", 2, -0.0f, 0},
    {"-abc", 1, -0.0f, 0},
    {"+-5", 1, 0.0f, 0},
    {"--5", 1, -0.0f, 0},
    {"-.E5", 2, -0.0f, 0},
    {"0E5", 3, 0.0f, 0},
    {"-000.000e-99x", 12, -0.0f, 0},
    // Radix forms: 16-bit patterns read as signed, 0 when they overflow.
    {"&H1F", 4, 31.0f, 0},
    {"&h1f", 4, 31.0f, 0},
    {"&17", 3, 15.0f, 0},
    {"&O17", 4, 15.0f, 0},
    {"&Q17", 4, 15.0f, 0},
    {"&q17", 4, 15.0f, 0},
    {"&B101", 5, 5.0f, 0},
    {"&B102", 4, 2.0f, 0},
    {"&HFFFF", 6, -1.0f, 0},
    {"&H8000", 6, -32768.0f, 0},
    {"&H7FFF", 6, 32767.0f, 0},
    {"&177777", 7, -1.0f, 0},
    {"&H10000", 7, 0.0f, 0},
    {"&H100000", 7, 0.0f, 0},  // the digits after the one that overflowed stay
    {"&o777777", 8, 0.0f, 0},
    {"&H", 2, 0.0f, 0},
    {"&", 1, 0.0f, 0},
    {"&8", 1, 0.0f, 0},
    {"&HG", 2, 0.0f, 0},
    {"&1.5", 2, 1.0f, 0},
    {"-&H10", 1, -0.0f, 0},
    // The decimal exponent X against its bounds of 4933.
    {"1E4932", 6, 0x1p127f, 0},
    {"-1E4932", 7, -0x1p127f, 0},
    {".1E4933", 7, 0x1p127f, 0},
    {"1E99999", 7, 0x1p127f, 0},
    {"1E4931", 6, std::nullopt, 6},  // 10^4931 is an ExtendedReal; its store overflows
    {"4E38", 4, std::nullopt, 6},
    {"1E39", 4, std::nullopt, 6},
    {"3.4028235E38", 12, 3.4028235E38f, 0},
    {"1E-5000", 7, 0.0f, 0},
    {"-1E-5000", 8, -0.0f, 0},
    {"1E-4934", 7, 0.0f, 0},          // X = -4933
    {"1E-4931", 7, 0.0f, 0},          // 10^4931 still forms; the quotient underflows silently
    {"1E-4933", 7, std::nullopt, 6},  // X = -4932: 10^4933 overflows while it is formed
    {"123E-4935", 9, std::nullopt, 6},
    {"1E-45", 5, 1.4E-45f, 0},
};

TEST_P(AnswerConversionTest, NumbersAsTheCallerStoresThem) {
  for (const NumberCase& c : numberCases) {
    const ParsedNumber number = parse(c.answer);
    EXPECT_EQ(number.consumed, c.consumed) << c.answer;
    // The store comes before the fault check because it can raise the fault itself: 4E38 converts
    // cleanly and overflows only here.
    const SingleReal stored = unit.store(number.value);
    EXPECT_EQ(work.pendingArithmeticError, c.fault) << c.answer;
    if (c.stored) {
      // Comparing bits tells -0.0 from 0.0, which == would treat as equal.
      EXPECT_EQ(std::bit_cast<std::uint32_t>(stored), std::bit_cast<std::uint32_t>(*c.stored))
          << c.answer << " stored as " << stored;
    }
    // Without this reset, a fault from one answer would be blamed on the next.
    work.pendingArithmeticError = 0;
  }
}

TEST_P(AnswerConversionTest, NumbersThatMustStayInTheWorkingFormat) {
  struct Case {
    const char* answer;
    ExtendedReal value;
  };
  // A single keeps 24 significant bits, about 7 digits, so a stored result could not show what
  // happens at the 18th digit.
  const Case cases[] = {
      // Truncated, not rounded, at 18 significant digits.
      {"123456789012345678", unit.constant(123456789012345678)},
      {"123456789012345678x", unit.constant(123456789012345678)},
      {"1234567890123456789", unit.constant(1234567890123456780)},
      {"1E4932", twoTo127},
      {"-1E4932", unit.negate(twoTo127)},
      {"&HFFFF", unit.constant(-1)},
      {"&H8000", unit.constant(-32768)},
  };
  for (const Case& c : cases) EXPECT_EQ(parse(c.answer).value, c.value) << c.answer;
}

// The worked values: M, and the power n of ten that multiplies or divides it.
TEST_P(AnswerConversionTest, WorkedValuesAreOneRoundingOfTheCollectedDigits) {
  struct Case {
    const char* answer;
    std::uint64_t significand;
    int n;
  };
  // n is the exponent less the decimals kept, plus any whole digits dropped. "12.34" gives 1234
  // and -2; 21 nines keep 18 and drop 3, so n = 3; the "E-20" row keeps 18 decimals, so n = -20 -
  // 18 = -38.
  const Case cases[] = {
      {"12.34", 1234, -2},
      {"0.0012", 12, -4},
      {"0012.50", 1250, -2},
      {"1E3", 1, 3},
      {"1234567890123456789", 123456789012345678, 1},
      {"4E38", 4, 38},
      {"999999999999999999999", 999999999999999999, 3},
      {"0.1234567890123456789E-20", 123456789012345678, -38},
      {"7e-4900", 7, -4900},
      {"1E4931", 1, 4931},
      {"25E-4931", 25, -4931},
  };
  for (const Case& c : cases) {
    bool overflow = false;
    const ExactValue m = exactInteger(c.significand);
    const int magnitude = c.n < 0 ? -c.n : c.n;
    // The power is always formed for the magnitude and then multiplied or divided by. Multiplying
    // by a rounded negative power instead would add a rounding, since 1/10 has no exact binary
    // form.
    const ExactValue power = scaleExact(exactInteger(1), magnitude, overflow);
    const ExactValue expected = c.n == 0  ? m
                                : c.n > 0 ? multiplyExact(m, power, overflow)
                                          : divideExact(m, power, overflow);
    EXPECT_EQ(parse(c.answer).value, toExtended(expected, false)) << c.answer;
  }
}

// ---------------------------------------------------------------------------
// The reference: the answer read by a different route (the mantissa cut out,
// its point and leading zeros located), its value by exact integers that round
// where the conversion rounds.

struct ReferenceNumber {
  ExtendedReal value;
  std::uint16_t consumed = 0;
  // Set when the exact computation leaves the extended range; the conversion must then have error
  // 6 pending.
  bool overflow = false;
};

bool isDigitByte(char c) { return c >= '0' && c <= '9'; }

// Reads sign, mantissa and exponent in turn, and returns early where no computation is due: no
// digits, all zeros, or a decimal exponent out of bounds. Each return reports how far reading had
// got, so the order of the steps decides the consumed count.
ReferenceNumber referenceParse(const std::string& s) {
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  const std::size_t start = i;
  bool point = false;
  while (i < s.size() && (isDigitByte(s[i]) || (s[i] == '.' && !point))) point |= s[i++] == '.';
  // The loop above stops at a second point, so "1.2.3" leaves "1.2" here.
  const std::string mantissa = s.substr(start, i - start);
  std::string digits = mantissa;
  digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
  // The number of digits left of the point. Without a point, find returns npos and the minimum is
  // the whole length: 2 for both "12.34" and "12".
  const std::size_t before = std::min(mantissa.find('.'), mantissa.size());
  const ExtendedReal zero{0, static_cast<std::uint16_t>(negative ? 0x8000 : 0)};
  const auto at = [](std::size_t position) { return static_cast<std::uint16_t>(position); };
  // Returns before looking for an exponent, so "E5" consumes nothing and "-.E5" just 2 bytes.
  if (digits.empty()) return {zero, at(i)};

  long exponent = 0;
  // The letter is consumed whether or not digits follow.
  if (i < s.size() && std::strchr("EeDd", s[i]) != nullptr) {
    ++i;
    bool exponentNegative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) exponentNegative = s[i++] == '-';
    // The cap keeps a long run of digits from overflowing the long, while 9999 stays far enough
    // past 4933 that the short mantissas generated here cannot bring it back within bounds.
    while (i < s.size() && isDigitByte(s[i]))
      exponent = std::min(exponent * 10 + (s[i++] - '0'), 9999L);
    if (exponentNegative) exponent = -exponent;
  }
  const std::size_t first = digits.find_first_not_of('0');
  // Tested after the exponent has been read, so that "0E5" still consumes 3 bytes.
  if (first == std::string::npos) return {zero, at(i)};

  const std::string significant = digits.substr(first);
  // Places the point relative to the first nonzero digit. "0012.50" has 4 digits before the point
  // and first = 2, so x = 2 (0.1250 times 100); "0.0012" has 1 and 3, so x = -2.
  const long x = static_cast<long>(before) - static_cast<long>(first) + exponent;
  // An answer this large gets 2^127 with its sign, and overflow stays false: no fault is expected.
  if (x >= 4933) {
    return {{twoTo127.significand,
             static_cast<std::uint16_t>(twoTo127.signExponent | (negative ? 0x8000 : 0))},
            at(i)};
  }
  if (x <= -4933) return {zero, at(i)};
  // Further digits are cut off, not rounded. Eighteen digits stay below 10^18, so stoull cannot
  // overflow.
  const std::string collected = significant.substr(0, 18);
  const ExactValue m = exactInteger(std::stoull(collected));
  // The collected digits are now read as an integer, so their count comes off x: for "25E-4931", x
  // = -4929 and n = -4931.
  const long n = x - static_cast<long>(collected.size());
  bool overflow = false;
  ExactValue value = m;
  // Even inside the bounds on x the power can overflow: "1E-4933" has x = -4932 but needs 10^4933,
  // above the format's limit of about 1.19E4932.
  if (n != 0) {
    const ExactValue power =
        scaleExact(exactInteger(1), static_cast<int>(n < 0 ? -n : n), overflow);
    value = n > 0 ? multiplyExact(m, power, overflow) : divideExact(m, power, overflow);
  }
  return {toExtended(value, negative), at(i), overflow};
}

std::string randomAnswer(std::mt19937_64& random) {
  // The standard fixes the generator's output but not that of its distributions; a plain remainder
  // gives the same answers with every library.
  const auto below = [&random](std::uint64_t bound) { return random() % bound; };
  const auto digitsOf = [&](std::uint64_t count) {
    std::string text;
    for (std::uint64_t i = 0; i < count; ++i) text += static_cast<char>('0' + below(10));
    return text;
  };
  constexpr const char* signs[] = {"", "+", "-"};
  constexpr const char* endings[] = {".", "x", ",", "!", "e", "+", " 5"};
  std::string answer;
  answer += signs[below(3)];
  answer.append(below(4), '0');
  // Up to 22 digits, enough to pass the 18 that are kept; with none here and no zeros before,
  // answers without digits occur too.
  answer += digitsOf(below(23));
  if (below(2) != 0) {
    answer += '.';
    answer.append(below(6), '0');
    answer += digitsOf(below(23));
  }
  if (below(10) < 6) {
    answer += "EeDd"[below(4)];
    answer += signs[below(3)];
    const std::uint64_t kind = below(100);
    // Of the exponents, 70 in 100 are at most 40, 20 go up to 5000, 8 lie from 4890 to 4969 around
    // the bound of 4933, and 2 can exceed the cap of 9999.
    const std::uint64_t magnitude = kind < 70   ? below(41)
                                    : kind < 90 ? below(5001)
                                    : kind < 98 ? 4890 + below(80)
                                                : below(1000000);
    // One time in 20 the letter is left without digits.
    if (below(20) != 0) answer += std::to_string(magnitude);
  }
  if (below(10) < 3) answer += endings[below(7)];
  return answer;
}

TEST_P(AnswerConversionTest, RandomDecimalAnswersAgreeWithTheExactReference) {
  // A fixed seed gives every model the same 300000 answers, so a failure can be repeated.
  std::mt19937_64 random(4933);
  int mismatches = 0;
  for (int i = 0; i < 300000; ++i) {
    const std::string answer = randomAnswer(random);
    const ReferenceNumber expected = referenceParse(answer);
    // Calls the decimal reader directly; randomAnswer produces no "&" forms, which the reference
    // does not read.
    const ParsedNumber number =
        parseDecimalNumber(unit, reinterpret_cast<const std::uint8_t*>(answer.data()),
                           static_cast<std::uint16_t>(answer.size()));
    const RuntimeErrorCode fault = expected.overflow ? 6 : 0;
    // The value must agree even when a fault is expected.
    const bool same = number.consumed == expected.consumed && number.value == expected.value &&
                      work.pendingArithmeticError == fault;
    // Every mismatch is counted, but only the first ten are printed.
    if (!same && ++mismatches <= 10) {
      ADD_FAILURE() << "\"" << answer << "\": consumed " << number.consumed << " (expected "
                    << expected.consumed << "), value " << std::hex << number.value.signExponent
                    << ":" << number.value.significand << " (expected "
                    << expected.value.signExponent << ":" << expected.value.significand << ")"
                    << std::dec << ", fault " << work.pendingArithmeticError << " (expected "
                    << int(fault) << ")";
    }
    work.pendingArithmeticError = 0;
  }
  EXPECT_EQ(mismatches, 0);
}

// Runs each TEST_P above once for every model that arithmeticModels() returns.
INSTANTIATE_TEST_SUITE_P(Models, AnswerConversionTest, ::testing::ValuesIn(arithmeticModels()),
                         modelName);

}  // namespace
}  // namespace daycount
