/*
 * Carries on the conversation with the user: it greets, then for each date collects five answers,
 * converts them, writes the framed result and asks whether to go on. The steps pass their data
 * through the shared program variables, and the calculation itself is left to the inherited
 * ConversionSteps and the calendar functions. Console and string work goes through the services,
 * where a Site identifies the calling place, so a Site passed along must belong to the step that
 * uses it.
 */
#include "app/dialogue.h"

#include "app/conversionSteps.h"

namespace daycount {

namespace {

// The dialogue's steps, in the order of one conversion. The few forced
// inline are those bench/README.md measures.
class Dialogue : ConversionSteps {
 public:
  Dialogue(ProgramServices& services, ProgramVariables& variables)
      : ConversionSteps(services, variables) {}

  [[noreturn]] void run();

 private:
  // Two service calls: the first loads the text, the second writes what was loaded. The given site
  // is the load's, and the write's lies one siteStep after it.
  [[gnu::always_inline]] void write(std::uint16_t text, Site site) {
    s_.loadConstant(site, text);
    s_.writeText(Site(static_cast<std::uint16_t>(site) + siteStep));
  }
  // Loading a variable records no return point, so here the site belongs to the write itself.
  void writeVariable(StringHandle variable, Site site) {
    s_.loadVariable(variable);
    s_.writeText(site);
  }
  void writeNumber(SingleReal variable, Site site) {
    s_.writeNumber(site, s_.arithmetic().load(variable));
  }
  void askText(Question question, StringHandle& variable, Site site) {
    s_.beginInput(question);
    takeText(variable, site);
  }
  // Asked until the stored answer lies between the bounds, both included.
  void askNumber(Question question, SingleReal& variable, std::int64_t low, std::int64_t high,
                 Site site) {
    // numberAccepted stores the answer before testing it, so a rejected number stays in the
    // variable until the next answer replaces it. For the day, 32 is stored, fails against 31, and
    // the question comes again.
    for (;;) {
      s_.beginInput(question);
      if (numberAccepted(variable, low, high, site)) return;
      // Steps 0 to 2 from the site are the store and the two bound tests; step 3 is the
      // rejection's.
      rejectAnswer(Text::retryPlease, at(site, 3));
    }
  }
  void rejectAnswer(std::uint16_t text, Site site) {
    write(text, site);
    s_.endLine();
  }
  // Asked until the answer is one of the texts.
  void askChoice(Question question, StringHandle& variable, const Choices& choices,
                 std::uint16_t rejection) {
    for (;;) {
      askText(question, variable, choices.answer);
      // The place among the choices is dropped and the variable keeps the answer as typed, which
      // is why later steps test both the upper and lower case texts.
      if (choiceIndex(variable, choices) >= 0) return;
      rejectAnswer(rejection, choices.rejection);
    }
  }
  // One date of the result block: the calendar's name, the label, day - month
  // - year, a blank and the era; the sites of those writes.
  struct DateLine {
    // writeResult fills these members by position, so their order must match its lists; two
    // exchanged numbers or two exchanged sites would still compile.
    StringHandle calendar;
    std::uint16_t label;
    SingleReal day, month, year;
    StringHandle era;
    Site name, labelSite, daySite, dayDash, monthSite, monthDash, yearSite, blank, eraSite;
  };
  [[gnu::always_inline]] void writeDate(const DateLine& line);
  [[gnu::always_inline]] void writeResult();
};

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
  // By now convert has replaced the typed letter in calendarChoice with the calendar's name, and
  // normaliseEra has put the era in upper case, so this line shows those and not the raw answers.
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
  // Comes before any output, since the string values that the writes need exist only once the
  // program body has begun.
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
    askChoice(Question::calendar, text_.calendarChoice, calendarChoices, Text::retryPlease);
    askNumber(Question::day, v_.dayIn, 1, 31, Site::dayAnswer);
    askNumber(Question::month, v_.monthIn, 1, 12, Site::monthAnswer);
    askNumber(Question::year, v_.yearIn, 1, 4800, Site::yearAnswer);
    askChoice(Question::era, text_.eraIn, eraChoices, Text::retry);
    normaliseEra();
    dayNumbersOf(calendar_, v_);
    // Must precede convert: both recognise the calendar by its letter in calendarChoice, and
    // convert overwrites that letter with the name.
    chooseDayNumber();
    s_.endLine();
    convert();
    eraYearOf(calendar_, all_);
    s_.endLine();
    writeResult();
    s_.endLine();
    askText(Question::again, text_.againAnswer, Site::againAnswer);
    // Only the two accepted texts start another round; any other answer ends the dialogue without
    // being asked again.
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
  // Does not return, which lets run be declared noreturn.
  s_.endProgram();
}

}  // namespace

void runDialogue(ProgramServices& services, ProgramVariables& variables) {
  Dialogue(services, variables).run();
}

}  // namespace daycount
