#include "app/dialogue.h"

#include <array>

#include "app/calendar.h"
#include "app/constantTexts.h"

namespace daycount {

namespace {

// The dialogue's steps, in the order of one conversion. The few forced
// inline are those bench/README.md measures.
class Dialogue {
 public:
  Dialogue(ProgramServices& services, ProgramVariables& variables)
      : s_(services),
        calendar_(services),
        v_(variables.numbers),
        text_(variables.strings),
        all_(variables) {}

  [[noreturn]] void run();

 private:
  [[gnu::always_inline]] void write(std::uint16_t text, Site site) {
    s_.loadConstant(site, text);
    s_.writeText(Site(static_cast<std::uint16_t>(site) + siteStep));
  }
  void writeVariable(StringHandle variable, Site site) {
    s_.loadVariable(variable);
    s_.writeText(site);
  }
  void writeNumber(SingleReal variable, Site site) {
    s_.writeNumber(site, s_.arithmetic().load(variable));
  }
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
  void askText(Question question, StringHandle& variable, Site site) {
    s_.beginInput(question);
    s_.nextStringItem(site);
    s_.assignString(Site(static_cast<std::uint16_t>(site) + siteStep), variable);
  }
  void storeNumber(SingleReal& variable, ExtendedReal value, Site site) {
    variable = s_.arithmetic().store(value);
    s_.checkArithmetic(site);
  }
  // Asked until the stored answer lies between the bounds, both included.
  void askNumber(Question question, SingleReal& variable, std::int64_t low, std::int64_t high,
                 Site site);
  void rejectAnswer(std::uint16_t text, Site site) {
    write(text, site);
    s_.endLine();
  }

  // The accepted texts of a text question, tested in order, and the sites of
  // the answer, of each test and of the rejection.
  struct Choices {
    std::array<std::uint16_t, 4> texts;
    Site answer;
    std::array<Site, 4> tests;
    Site rejection;
  };
  // Asked until the answer is one of the texts.
  void askChoice(Question question, StringHandle& variable, const Choices& choices,
                 std::uint16_t rejection);
  [[gnu::always_inline]] void normaliseEra();
  void chooseDayNumber();
  void convert();
  // One date of the result block: the calendar's name, the label, day - month
  // - year, a blank and the era; the sites of those writes.
  struct DateLine {
    StringHandle calendar;
    std::uint16_t label;
    SingleReal day, month, year;
    StringHandle era;
    Site name, labelSite, daySite, dayDash, monthSite, monthDash, yearSite, blank, eraSite;
  };
  [[gnu::always_inline]] void writeDate(const DateLine& line);
  [[gnu::always_inline]] void writeResult();

  // The dialogue's own copy of the services, which nothing outside sees; the
  // calendar is given the program's services.
  ProgramServices s_;
  ProgramServices& calendar_;
  NumericVariables& v_;
  StringVariables& text_;
  ProgramVariables& all_;
};

inline void Dialogue::askNumber(Question question, SingleReal& variable, std::int64_t low,
                                std::int64_t high, Site site) {
  ArithmeticUnit& unit = s_.arithmetic();
  const auto at = [site](int step) {
    return Site(static_cast<std::uint16_t>(static_cast<std::uint16_t>(site) + step * siteStep));
  };
  for (;;) {
    s_.beginInput(question);
    storeNumber(variable, s_.nextNumberItem(), at(0));
    const RealOrder belowLow = s_.compareReals(unit.constant(low), variable);
    s_.checkArithmetic(at(1));
    if (belowLow != RealOrder::greater) {
      const RealOrder aboveHigh = s_.compareReals(unit.constant(high), variable);
      s_.checkArithmetic(at(2));
      if (aboveHigh == RealOrder::greater || aboveHigh == RealOrder::equal) return;
    }
    rejectAnswer(Text::retryPlease, at(3));
  }
}

inline void Dialogue::askChoice(Question question, StringHandle& variable, const Choices& choices,
                                std::uint16_t rejection) {
  for (;;) {
    askText(question, variable, choices.answer);
    // Unrolled, so that each test's text and site are constants of the code
    // rather than entries read back from the table on every pass.
#pragma GCC unroll 4
    for (std::size_t i = 0; i < choices.texts.size(); ++i) {
      if (textIs(variable, choices.texts[i], choices.tests[i])) return;
    }
    rejectAnswer(rejection, choices.rejection);
  }
}

// The era table: AD has offset 0 and sign 1, BC offset -1 and sign -1.
inline void Dialogue::normaliseEra() {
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
inline void Dialogue::chooseDayNumber() {
  if (textIs(text_.calendarChoice, Text::upperJ, Site::chooseIsUpperJ) ||
      textIs(text_.calendarChoice, Text::lowerJ, Site::chooseIsLowerJ)) {
    v_.dayNumber = v_.jdnJulian;
  }
  if (textIs(text_.calendarChoice, Text::upperG, Site::chooseIsUpperG) ||
      textIs(text_.calendarChoice, Text::lowerG, Site::chooseIsLowerG)) {
    v_.dayNumber = v_.jdnGregorian;
  }
}

inline void Dialogue::convert() {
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

inline void Dialogue::writeDate(const DateLine& line) {
  writeVariable(line.calendar, line.name);
  write(line.label, line.labelSite);
  writeNumber(line.day, line.daySite);
  write(Text::dash, line.dayDash);
  writeNumber(line.month, line.monthSite);
  write(Text::dash, line.monthDash);
  writeNumber(line.year, line.yearSite);
  write(Text::blank, line.blank);
  writeVariable(line.era, line.eraSite);
}

inline void Dialogue::writeResult() {
  write(Text::frame, Site::frameTop);
  s_.endLine();
  writeDate({text_.calendarChoice, Text::enteredDateLabel, v_.dayIn, v_.monthIn, v_.yearIn,
             text_.eraIn, Site::enteredName, Site::enteredLabel, Site::enteredDay,
             Site::enteredDayDash, Site::enteredMonth, Site::enteredMonthDash, Site::enteredYear,
             Site::enteredBlank, Site::enteredEra});
  write(Text::is, Site::enteredIs);
  s_.endLine();
  writeDate({text_.targetCalendar, Text::convertedDateLabel, v_.dayOut, v_.monthOut, v_.yearOut,
             text_.eraOut, Site::convertedName, Site::convertedLabel, Site::convertedDay,
             Site::convertedDayDash, Site::convertedMonth, Site::convertedMonthDash,
             Site::convertedYear, Site::convertedBlank, Site::convertedEra});
  s_.endLine();
  write(Text::dayNumberLead, Site::dayNumberLead);
  writeNumber(v_.dayNumber, Site::dayNumberValue);
  write(Text::dayNumberEnd, Site::dayNumberEnd);
  s_.endLine();
  write(Text::frame, Site::frameBottom);
  s_.endLine();
}

inline void Dialogue::run() {
  s_.beginProgramBody(Site::programStart);
  s_.clearScreen();
  write(Text::title, Site::title);
  s_.endLine();
  s_.endLine();
  write(Text::introductionFirst, Site::introductionFirst);
  s_.endLine();
  write(Text::introductionSecond, Site::introductionSecond);
  s_.endLine();
  for (;;) {
    s_.endLine();
    askChoice(Question::calendar, text_.calendarChoice,
              {{Text::upperJ, Text::lowerJ, Text::upperG, Text::lowerG},
               Site::calendarAnswer,
               {Site::calendarIsUpperJ, Site::calendarIsLowerJ, Site::calendarIsUpperG,
                Site::calendarIsLowerG},
               Site::calendarRejection},
              Text::retryPlease);
    askNumber(Question::day, v_.dayIn, 1, 31, Site::dayAnswer);
    askNumber(Question::month, v_.monthIn, 1, 12, Site::monthAnswer);
    askNumber(Question::year, v_.yearIn, 1, 4800, Site::yearAnswer);
    askChoice(Question::era, text_.eraIn,
              {{Text::upperAD, Text::lowerAD, Text::upperBC, Text::lowerBC},
               Site::eraAnswer,
               {Site::eraIsUpperAD, Site::eraIsLowerAD, Site::eraIsUpperBC, Site::eraIsLowerBC},
               Site::eraRejection},
              Text::retry);
    normaliseEra();
    dayNumbersOf(calendar_, v_);
    chooseDayNumber();
    s_.endLine();
    convert();
    eraYearOf(calendar_, all_);
    s_.endLine();
    writeResult();
    s_.endLine();
    askText(Question::again, text_.againAnswer, Site::againAnswer);
    if (!textIs(text_.againAnswer, Text::upperY, Site::againIsUpperY) &&
        !textIs(text_.againAnswer, Text::lowerY, Site::againIsLowerY)) {
      break;
    }
  }
  s_.endLine();
  write(Text::goodbye, Site::goodbye);
  s_.endLine();
  write(Text::closingLine, Site::closingLine);
  s_.endLine();
  s_.endProgram();
}

}  // namespace

void runDialogue(ProgramServices& services, ProgramVariables& variables) {
  Dialogue(services, variables).run();
}

}  // namespace daycount
