// The steps of one conversion that do not touch the screen: taking an answer
// that the AnswerLine holds, its acceptance tests, the era's normalisation, the
// choice of the day number and the conversion into the other calendar. The
// dialogue asks for each answer and shows the result; the batch fills the
// AnswerLine from a request and writes a row. Both run these same steps, so
// both give the same results for the same answers.
#pragma once

#include <array>

#include "app/calendar.h"
#include "app/constantTexts.h"
#include "app/programServices.h"
#include "app/programVariables.h"

namespace daycount {

class ConversionSteps {
 public:
  // The accepted texts of a text question, tested in order, and the sites of
  // the answer, of each test and of the rejection.
  struct Choices {
    std::array<std::uint16_t, 4> texts;
    Site answer;
    std::array<Site, 4> tests;
    Site rejection;
  };
  static constexpr Choices calendarChoices = {
      {Text::upperJ, Text::lowerJ, Text::upperG, Text::lowerG},
      Site::calendarAnswer,
      {Site::calendarIsUpperJ, Site::calendarIsLowerJ, Site::calendarIsUpperG,
       Site::calendarIsLowerG},
      Site::calendarRejection};
  static constexpr Choices eraChoices = {
      {Text::upperAD, Text::lowerAD, Text::upperBC, Text::lowerBC},
      Site::eraAnswer,
      {Site::eraIsUpperAD, Site::eraIsLowerAD, Site::eraIsUpperBC, Site::eraIsLowerBC},
      Site::eraRejection};

  // The steps work through their own copy of the services, which nothing
  // outside sees; the calendar is given the program's services.
  ConversionSteps(ProgramServices& services, ProgramVariables& variables)
      : s_(services),
        calendar_(services),
        v_(variables.numbers),
        text_(variables.strings),
        all_(variables) {}

  [[gnu::always_inline]] bool textIs(StringHandle variable, std::uint16_t text, Site site) {
    s_.loadVariable(variable);
    s_.loadConstant(site, text);
    return s_.compareStrings(Site(static_cast<std::uint16_t>(site) + siteStep)) ==
           StringOrder::equal;
  }
  void assignConstant(std::uint16_t text, StringHandle& variable, Site site) {
    s_.loadConstant(site, text);
    s_.assignString(Site(static_cast<std::uint16_t>(site) + siteStep), variable);
  }
  // The answer's text item, assigned to the variable.
  void takeText(StringHandle& variable, Site site) {
    s_.nextStringItem(site);
    s_.assignString(Site(static_cast<std::uint16_t>(site) + siteStep), variable);
  }
  void storeNumber(SingleReal& variable, ExtendedReal value, Site site) {
    variable = s_.arithmetic().store(value);
    s_.checkArithmetic(site);
  }
  // The answer's number item stored; true when the stored value lies between
  // the bounds, both included. `site` owns the store and the two tests; the
  // rejection's site follows them.
  bool numberAccepted(SingleReal& variable, std::int64_t low, std::int64_t high, Site site) {
    ArithmeticUnit& unit = s_.arithmetic();
    storeNumber(variable, s_.nextNumberItem(), at(site, 0));
    const RealOrder belowLow = s_.compareReals(unit.constant(low), variable);
    s_.checkArithmetic(at(site, 1));
    if (belowLow == RealOrder::greater) return false;
    const RealOrder aboveHigh = s_.compareReals(unit.constant(high), variable);
    s_.checkArithmetic(at(site, 2));
    return aboveHigh == RealOrder::greater || aboveHigh == RealOrder::equal;
  }
  // Which of the choices' texts the text answer already in the variable is,
  // by its place among them; -1 for none.
  int choiceIndex(StringHandle variable, const Choices& choices) {
    // Unrolled, so that each test's text and site are constants of the code
    // rather than entries read back from the table on every pass.
#pragma GCC unroll 4
    for (std::size_t i = 0; i < choices.texts.size(); ++i) {
      if (textIs(variable, choices.texts[i], choices.tests[i])) return static_cast<int>(i);
    }
    return -1;
  }
  [[gnu::always_inline]] void normaliseEra();
  void chooseDayNumber();
  void convert();

  static constexpr Site at(Site site, int step) {
    return Site(static_cast<std::uint16_t>(static_cast<std::uint16_t>(site) + step * siteStep));
  }

 protected:
  ProgramServices s_;
  ProgramServices& calendar_;
  NumericVariables& v_;
  StringVariables& text_;
  ProgramVariables& all_;
};

// The era table: AD has offset 0 and sign 1, BC offset -1 and sign -1.
inline void ConversionSteps::normaliseEra() {
  ArithmeticUnit& unit = s_.arithmetic();
  if (textIs(text_.eraIn, Text::upperAD, Site::normaliseIsUpperAD) ||
      textIs(text_.eraIn, Text::lowerAD, Site::normaliseIsLowerAD)) {
    storeNumber(v_.eraOffset, unit.constant(0), Site::adOffsetStore);
    storeNumber(v_.eraSign, unit.constant(1), Site::adSignStore);
    assignConstant(Text::upperAD, text_.eraIn, Site::adNormalise);
  }
  if (textIs(text_.eraIn, Text::upperBC, Site::normaliseIsUpperBC) ||
      textIs(text_.eraIn, Text::lowerBC, Site::normaliseIsLowerBC)) {
    storeNumber(v_.eraOffset, unit.constant(-1), Site::bcOffsetStore);
    storeNumber(v_.eraSign, unit.constant(-1), Site::bcSignStore);
    assignConstant(Text::upperBC, text_.eraIn, Site::bcNormalise);
  }
}

// The day number is copied unchanged: no rounding, no check.
inline void ConversionSteps::chooseDayNumber() {
  if (textIs(text_.calendarChoice, Text::upperJ, Site::chooseIsUpperJ) ||
      textIs(text_.calendarChoice, Text::lowerJ, Site::chooseIsLowerJ)) {
    v_.dayNumber = v_.jdnJulian;
  }
  if (textIs(text_.calendarChoice, Text::upperG, Site::chooseIsUpperG) ||
      textIs(text_.calendarChoice, Text::lowerG, Site::chooseIsLowerG)) {
    v_.dayNumber = v_.jdnGregorian;
  }
}

inline void ConversionSteps::convert() {
  if (textIs(text_.calendarChoice, Text::upperJ, Site::convertIsUpperJ) ||
      textIs(text_.calendarChoice, Text::lowerJ, Site::convertIsLowerJ)) {
    assignConstant(Text::gregorian, text_.targetCalendar, Site::julianTarget);
    assignConstant(Text::julian, text_.calendarChoice, Site::julianName);
    gregorianDateOf(calendar_, v_);
  } else if (textIs(text_.calendarChoice, Text::upperG, Site::convertIsUpperG) ||
             textIs(text_.calendarChoice, Text::lowerG, Site::convertIsLowerG)) {
    assignConstant(Text::julian, text_.targetCalendar, Site::gregorianTarget);
    assignConstant(Text::gregorian, text_.calendarChoice, Site::gregorianName);
    julianDateOf(calendar_, v_);
  }
}

}  // namespace daycount
