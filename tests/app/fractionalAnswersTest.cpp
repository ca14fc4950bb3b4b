// Whole pipe-mode transcripts of conversions whose answers carry fractions:
// months between 2 and 3 (where the day count of the month's start takes the
// floor of a negative value), days and years that binary32 cannot hold, BC
// years with fractions. The expected screens come from the calendar formulas
// worked out here in exact rational arithmetic, each stored value rounded to
// binary32 (nearest, ties to even) and each number written in the program's
// format from its exact decimal digits; nothing of the program's own
// arithmetic, control words or number output takes part.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/questionTexts.h"
#include "tests/support/runBinary.h"
#include "tests/support/signedWide.h"

namespace daycount {
namespace {

// ---------------------------------------------------------------- rationals

using Integer = testing::SignedWide;

Integer magnitudeOf(Integer x) { return x < 0 ? -x : x; }

Integer greatestCommonDivisor(Integer a, Integer b) {
  a = magnitudeOf(a);
  b = magnitudeOf(b);
  while (b != 0) {
    const Integer r = a % b;
    a = b;
    b = r;
  }
  return a;
}

// numerator / denominator in lowest terms, the denominator positive. Every
// value here has a denominator of a power of two times a divisor of the
// formulas, and stays far inside 128 bits.
struct Rational {
  Integer numerator = 0;
  Integer denominator = 1;

  Rational(Integer n = 0, Integer d = 1) {  // not explicit: an integer is a rational
    if (d < 0) {
      n = -n;
      d = -d;
    }
    const Integer g = greatestCommonDivisor(n, d);
    numerator = g == 0 ? 0 : n / g;
    denominator = g == 0 ? 1 : d / g;
  }
  Rational(long long n) : Rational(Integer{n}) {}  // likewise, a literal
  friend Rational operator+(Rational a, Rational b) {
    return {a.numerator * b.denominator + b.numerator * a.denominator,
            a.denominator * b.denominator};
  }
  friend Rational operator-(Rational a, Rational b) {
    return {a.numerator * b.denominator - b.numerator * a.denominator,
            a.denominator * b.denominator};
  }
  friend Rational operator*(Rational a, Rational b) {
    return {a.numerator * b.numerator, a.denominator * b.denominator};
  }
  friend Rational operator/(Rational a, Rational b) {
    return {a.numerator * b.denominator, a.denominator * b.numerator};
  }
  friend bool operator==(const Rational&, const Rational&) = default;
};

// The greatest integer not above x.
Rational floor(Rational x) {
  Integer q = x.numerator / x.denominator;
  if (q * x.denominator > x.numerator) --q;  // division truncated a negative value
  return q;
}

// The nearest value of `digits` significant bits, ties to even.
Rational roundToBits(Rational x, int digits) {
  if (x.numerator == 0) return x;
  Integer n = magnitudeOf(x.numerator), d = x.denominator;
  const Integer least = Integer{1} << (digits - 1);
  int exponent = 0;  // |x| = n / d x 2^exponent
  while (n < least * d) {
    n *= 2;
    --exponent;
  }
  while (n >= 2 * least * d) {
    d *= 2;
    ++exponent;
  }
  Integer q = n / d;
  const Integer twiceRest = 2 * (n % d);
  if (twiceRest > d || (twiceRest == d && q % 2 == 1)) ++q;
  if (x.numerator < 0) q = -q;
  return exponent >= 0 ? Rational(q * (Integer{1} << exponent))
                       : Rational(q, Integer{1} << -exponent);
}

// The store into a SingleReal variable (every value here is a normal one).
Rational single(Rational x) { return roundToBits(x, 24); }

// A typed answer of digits with at most one point: the digits as an integer
// divided by the power of ten of the places after the point, rounded once to
// the 64-bit working significand, then stored.
Rational answerValue(const std::string& typed) {
  Integer digits = 0, scale = 1;
  bool afterPoint = false;
  for (const char c : typed) {
    if (c == '.') {
      afterPoint = true;
      continue;
    }
    digits = digits * 10 + (c - '0');
    if (afterPoint) scale *= 10;
  }
  return single(roundToBits(Rational(digits, scale), 64));
}

// ---------------------------------------------------------------- numbers

std::string decimal(Integer n) {  // n >= 0
  std::string text;
  do {
    text.insert(text.begin(), static_cast<char>('0' + static_cast<int>(n % 10)));
    n /= 10;
  } while (n != 0);
  return text;
}

// A stored value as the program writes it: sign position, at most seven
// significant digits, a blank behind. The digits: the exact decimal
// expansion (a binary32 value is m / 2^k, that is m x 5^k / 10^k) rounded to
// 18 significant digits, ties to even, then the eighth digit alone decides
// whether the seventh goes up.
std::string shown(Rational v) {
  const std::string sign = v.numerator < 0 ? "-" : " ";
  if (v.numerator == 0) return " 0 ";
  Integer scaled = magnitudeOf(v.numerator);
  int places = 0;
  for (Integer d = v.denominator; d > 1; d /= 2) {
    scaled *= 5;
    ++places;
  }
  std::string digits = decimal(scaled);
  int exponent = static_cast<int>(digits.size()) - places;  // v = 0.digits x 10^exponent
  if (digits.size() > 18) {
    Integer kept = 0;
    for (std::size_t i = 0; i < 18; ++i) kept = kept * 10 + (digits[i] - '0');
    const std::string rest = digits.substr(18);
    const std::string half = "5" + std::string(rest.size() - 1, '0');
    if (rest > half || (rest == half && kept % 2 == 1)) ++kept;
    digits = decimal(kept);
    if (digits.size() > 18) {
      digits.pop_back();
      ++exponent;
    }
  }
  digits.resize(8, '0');
  Integer seven = 0;
  for (std::size_t i = 0; i < 7; ++i) seven = seven * 10 + (digits[i] - '0');
  if (digits[7] >= '5') ++seven;
  digits = decimal(seven);
  if (digits.size() > 7) {
    digits.pop_back();
    ++exponent;
  }
  digits.erase(digits.find_last_not_of('0') + 1);
  const int n = static_cast<int>(digits.size());
  std::string body;
  if (n <= exponent && exponent <= 7) {
    body = digits + std::string(exponent - n, '0');
  } else if (exponent < n && n - exponent <= 7) {
    body = exponent >= 1 ? digits.substr(0, exponent) + "." + digits.substr(exponent)
                         : "." + std::string(-exponent, '0') + digits;
  } else {
    const int power = exponent - 1;
    body = digits.substr(0, 1) + (n > 1 ? "." + digits.substr(1) : "") + "E" +
           (power < 0 ? "-" : "+") + std::to_string(power < 0 ? -power : power);
  }
  return sign + body + " ";
}

// ---------------------------------------------------------------- calendar

struct Conversion {
  std::string calendar, day, month, year, era;  // as typed
};

// The result block's three lines of text for a conversion, from the
// March-based day-number formulas, each step one exact expression and one
// store.
std::vector<std::string> resultLines(const Conversion& c) {
  const bool julian = c.calendar == "J" || c.calendar == "j";
  const bool bc = c.era == "BC" || c.era == "bc";
  const Rational dayIn = answerValue(c.day), monthIn = answerValue(c.month),
                 yearIn = answerValue(c.year);
  const Rational eraOffset = bc ? -1 : 0, eraSign = bc ? -1 : 1;

  const Rational astronomicalYear = single((eraOffset + yearIn) * eraSign);
  const Rational monthShift = single(floor((14 - monthIn) / 12));
  const Rational shiftedYear = single(4800 + astronomicalYear - monthShift);
  const Rational shiftedMonth = single(monthShift * 12 + monthIn - 3);
  const Rational daysBeforeMonth = floor((shiftedMonth * 153 + 2) / 5);
  const Rational jdnGregorian =
      single(daysBeforeMonth + dayIn + 365 * shiftedYear + floor(shiftedYear / 4) -
             floor(shiftedYear / 100) + floor(shiftedYear / 400) - 32045);
  const Rational jdnJulian =
      single(daysBeforeMonth + dayIn + 365 * shiftedYear + floor(shiftedYear / 4) - 32083);
  const Rational dayNumber = julian ? jdnJulian : jdnGregorian;

  Rational centuryCount = 0, daysInPeriod = 0;
  if (julian) {  // to the Gregorian calendar
    const Rational shiftedDayNumber = single(32044 + dayNumber);
    centuryCount = single(floor((shiftedDayNumber * 4 + 3) / 146097));
    daysInPeriod = single(shiftedDayNumber - floor(146097 * centuryCount / 4));
  } else {
    daysInPeriod = single(32082 + dayNumber);
  }
  const Rational yearCount = single(floor((daysInPeriod * 4 + 3) / 1461));
  const Rational dayOfShiftedYear = single(daysInPeriod - floor(yearCount * 1461 / 4));
  const Rational shiftedMonthOut = single(floor((dayOfShiftedYear * 5 + 2) / 153));
  const Rational dayOut = single(dayOfShiftedYear - floor((shiftedMonthOut * 153 + 2) / 5) + 1);
  const Rational monthOut = single(3 + shiftedMonthOut - floor(shiftedMonthOut / 10) * 12);
  const Rational astronomicalYearOut =
      single(100 * centuryCount + yearCount - 4800 + floor(shiftedMonthOut / 10));
  Rational yearOut = single((astronomicalYearOut - eraOffset * eraSign) / eraSign);

  const std::string eraIn = bc ? "BC" : "AD";
  std::string eraOut = eraIn;
  if (yearOut == 0) {  // year 1 of the other era
    eraOut = bc ? "AD" : "BC";
    yearOut = 1;
  }
  const std::string entered = julian ? "Julian" : "Gregorian";
  const std::string other = julian ? "Gregorian" : "Julian";
  return {
      entered + " (d/m/y)   " + shown(dayIn) + "-" + shown(monthIn) + "-" + shown(yearIn) + " " +
          eraIn + " is",
      other + " (d/m/y) " + shown(dayOut) + "-" + shown(monthOut) + "-" + shown(yearOut) + " " +
          eraOut,
      "(Julian Day number is " + shown(dayNumber) + ")",
  };
}

// ---------------------------------------------------------------- sessions

std::string typedAnswers(const std::vector<Conversion>& session) {
  std::string input;
  for (std::size_t i = 0; i < session.size(); ++i) {
    const Conversion& c = session[i];
    input += c.calendar + "\n" + c.day + "\n" + c.month + "\n" + c.year + "\n" + c.era + "\n";
    input += i + 1 < session.size() ? "Y\n" : "N\n";
  }
  return input;
}

// The whole transcript of a session, given each conversion's result lines.
std::string transcriptOf(const std::vector<Conversion>& session,
                         const std::vector<std::vector<std::string>>& results) {
  const std::string frame(48, '*');
  std::vector<std::string> rows = testing::greetingRows;
  for (std::size_t i = 0; i < session.size(); ++i) {
    const Conversion& c = session[i];
    if (i > 0) rows.push_back("");
    rows.insert(rows.end(), {testing::calendarQuestion + c.calendar, testing::dayQuestion + c.day,
                             testing::monthQuestion + c.month, testing::yearQuestion + c.year,
                             testing::eraQuestion + c.era, "", "", frame});
    rows.insert(rows.end(), results[i].begin(), results[i].end());
    rows.insert(rows.end(),
                {frame, "", testing::againQuestion + (i + 1 < session.size() ? "Y" : "N")});
  }
  rows.insert(rows.end(), testing::farewellRows.begin(), testing::farewellRows.end());
  std::string text;
  for (const std::string& row : rows) text += row + "\n";
  return text;
}

void expectSession(const std::string& label, const std::vector<Conversion>& session,
                   const std::vector<std::vector<std::string>>& results) {
  const testing::BinaryRun run = testing::runBinary({}, typedAnswers(session));
  EXPECT_EQ(run.exitStatus, 0) << label;
  EXPECT_EQ(run.standardError, "") << label;
  EXPECT_EQ(run.standardOutput, transcriptOf(session, results)) << label;
}

// Two conversions worked by hand from the formulas.
// Julian 1 - 2.5 - 2000: monthShift = floor(11.5 / 12) = 0, shiftedYear =
// 6800, shiftedMonth = -0.5, floor((-0.5 x 153 + 2) / 5) = floor(-14.9) =
// -15; day number -15 + 1 + 2482000 + 1700 - 32083 = 2451603, which is the
// Gregorian 2451545 (1 January 2000) + 58: 28 February 2000.
// Julian 1.4 - 1 - 2000: the day 1.4 is stored as 1.39999997615814...;
// the day number 2451558.39999997... is held in steps of 0.25 and stored as
// 2451558.5 (shown with seven digits, the eighth a 5: 2451559), and the
// Gregorian day comes out 14.5.
TEST(FractionalAnswers, HandWorkedConversionsAgreeWithTheExactArithmetic) {
  struct Case {
    Conversion conversion;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {{"J", "1", "2.5", "2000", "AD"},
       {"Julian (d/m/y)    1 - 2.5 - 2000  AD is", "Gregorian (d/m/y)  28 - 2 - 2000  AD",
        "(Julian Day number is  2451603 )"}},
      {{"J", "1.4", "1", "2000", "AD"},
       {"Julian (d/m/y)    1.4 - 1 - 2000  AD is", "Gregorian (d/m/y)  14.5 - 1 - 2000  AD",
        "(Julian Day number is  2451559 )"}},
  };
  for (const Case& c : cases) {
    const std::string label = c.conversion.day + "-" + c.conversion.month;
    EXPECT_EQ(resultLines(c.conversion), c.lines) << label;
    expectSession(label, {c.conversion}, {c.lines});
  }
}

TEST(FractionalAnswers, WholeTranscriptsFollowTheExactArithmetic) {
  struct Session {
    const char* label;
    std::vector<Conversion> conversions;
  };
  const Session sessions[] = {
      {"months between 2 and 3",
       {{"J", "1", "2.5", "2000", "AD"},
        {"G", "1", "2.5", "2000", "AD"},
        {"j", "15.5", "2.25", "1582", "AD"},
        {"G", "31", "2.9", "4800", "BC"},
        {"G", "1", "2.5", "4800", "BC"},
        {"J", "29", "2.01", "1", "AD"}}},
      {"days and years that binary32 rounds",
       {{"J", "1.4", "1", "2000", "AD"},
        {"G", "1.4", "1", "2000", "AD"},
        {"J", "17.3", "6", "1582.9", "AD"},
        {"g", "28.7", "2", "1999.99", "ad"},
        {"J", "31", "12", "4799.99", "AD"},
        {"G", "3.3", "10.7", "2024.1", "AD"}}},
      {"BC years with fractions",
       {{"J", "1", "1", "2.5", "BC"},
        {"G", "1.5", "3", "1.5", "BC"},
        {"J", "24.9", "11", "4712.3", "bc"},
        {"G", "30", "12", "1.5", "BC"},
        {"J", "1", "2.7", "4799.5", "BC"},
        {"G", "2.2", "7.5", "753.25", "BC"}}},
  };
  for (const Session& s : sessions) {
    std::vector<std::vector<std::string>> results;
    for (const Conversion& c : s.conversions) results.push_back(resultLines(c));
    expectSession(s.label, s.conversions, results);
  }
}

}  // namespace
}  // namespace daycount
