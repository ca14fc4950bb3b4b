#include "app/batchConversion.h"

#include <algorithm>
#include <array>
#include <new>
#include <string_view>

#include "app/batchRequests.h"
#include "app/conversionSteps.h"
#include "app/daycountProgram.h"
#include "app/printableText.h"
#include "console/writeNumber.h"
#include "platform/quietMachine.h"
#include "runtime/errorMeanings.h"

namespace daycount {

namespace {

// The fields of a request in the order the dialogue asks for them, with the
// words of their rejection.
enum class Field : std::uint8_t { calendar, day, month, year, era };
constexpr std::array<std::string_view, requestFields> rejections = {
    "calendar: not J or G", "day: not a number from 1 to 31", "month: not a number from 1 to 12",
    "year: not a number from 1 to 4800", "era: not AD or BC"};

// One request through the dialogue's steps, its answers taken from the
// fields instead of typed.
class RequestSteps : ConversionSteps {
 public:
  RequestSteps(ProgramServices& services, ProgramVariables& variables, AnswerLine& answer,
               RuntimeErrors& errors)
      : ConversionSteps(services, variables), answer_(answer), errors_(errors) {}

  // The field the first rejection names, or none when every answer is
  // accepted and the date converted; a run-time error leaves by ProgramEnded.
  std::optional<Field> convertRequest(const std::vector<std::string_view>& fields);
  // The accepted request's columns in front of its error column; a number
  // without text is the result block's run-time error 6.
  void appendResult(std::string& row);

 private:
  // The number as the result block writes it, without the sign position's
  // blank and the trailing blank, and a comma.
  void appendNumber(std::string& row, SingleReal variable) {
    std::array<std::uint8_t, numberTextBytes> text;  // numberText writes the bytes shown
    ArithmeticUnit& unit = s_.arithmetic();
    const std::uint8_t length = numberText(unit, errors_, unit.load(variable), text);
    const std::size_t begin = text[0] == ' ' ? 1 : 0;
    row.append(reinterpret_cast<const char*>(text.data()) + begin, length - 1 - begin);
    row += ',';
  }
  // The AnswerLine as a typed answer leaves it.
  void answerWith(std::string_view field) {
    const auto length =
        static_cast<std::uint16_t>(std::min<std::size_t>(field.size(), AnswerLine::maximumLength));
    std::copy_n(field.data(), length, answer_.bytes.data());
    answer_.bytes[length] = 0;
    answer_.length = length;
    answer_.readPosition = 0;
    answer_.remaining = length;
  }

  AnswerLine& answer_;
  RuntimeErrors& errors_;
  bool julian_ = false;
  bool bc_ = false;
};

std::optional<Field> RequestSteps::convertRequest(const std::vector<std::string_view>& fields) {
  answerWith(fields[0]);
  takeText(text_.calendarChoice, calendarChoices.answer);
  const int calendar = choiceIndex(text_.calendarChoice, calendarChoices);
  if (calendar < 0) return Field::calendar;
  julian_ = calendar < 2;
  answerWith(fields[1]);
  if (!numberAccepted(v_.dayIn, 1, 31, Site::dayAnswer)) return Field::day;
  answerWith(fields[2]);
  if (!numberAccepted(v_.monthIn, 1, 12, Site::monthAnswer)) return Field::month;
  answerWith(fields[3]);
  if (!numberAccepted(v_.yearIn, 1, 4800, Site::yearAnswer)) return Field::year;
  answerWith(fields[4]);
  takeText(text_.eraIn, eraChoices.answer);
  const int era = choiceIndex(text_.eraIn, eraChoices);
  if (era < 0) return Field::era;
  bc_ = era >= 2;
  normaliseEra();
  dayNumbersOf(calendar_, v_);
  chooseDayNumber();
  convert();
  eraYearOf(calendar_, all_);
  return std::nullopt;
}

void RequestSteps::appendResult(std::string& row) {
  row += julian_ ? "J," : "G,";
  appendNumber(row, v_.dayIn);
  appendNumber(row, v_.monthIn);
  appendNumber(row, v_.yearIn);
  row += bc_ ? "BC," : "AD,";
  row += julian_ ? "G," : "J,";
  appendNumber(row, v_.dayOut);
  appendNumber(row, v_.monthOut);
  appendNumber(row, v_.yearOut);
  row += textIs(text_.eraOut, Text::upperAD, Site::convertedEra) ? "AD," : "BC,";
  appendNumber(row, v_.dayNumber);
}

class BatchBody final : public ProgramBody {
 public:
  BatchBody(const std::vector<std::string>& sources, platform::BatchStreams& streams)
      : sources_(sources), streams_(streams), terminal_(streams.outputIsTerminal()) {}

  void run(ProgramServices& services, ProgramVariables& variables, AnswerLine& answer,
           RuntimeErrors& errors, const WorkArea& work) override;

  bool ran() const { return ran_; }
  int status() const { return status_; }

 private:
  // Converts the source's requests; false once standard output has failed.
  bool convertSource(std::string_view name, RequestSteps& steps, ProgramServices& services,
                     const WorkArea& work);
  void convertLine(std::string_view line, RequestSteps& steps, ProgramServices& services,
                   const WorkArea& work);
  // The row of a request that did not convert: its fields as read, empty
  // results, the error.
  void writeFailedRow(std::string_view line, std::string_view error);
  void cannotRead(std::string_view what, std::string_view name);

  const std::vector<std::string>& sources_;
  platform::BatchStreams& streams_;
  const bool terminal_;
  bool ran_ = false;
  int status_ = batchAllConverted;
  std::vector<std::string_view> fields_;
  std::string row_;
};

void BatchBody::run(ProgramServices& services, ProgramVariables& variables, AnswerLine& answer,
                    RuntimeErrors& errors, const WorkArea& work) {
  ran_ = true;
  services.beginProgramBody(Site::programStart);
  RequestSteps steps(services, variables, answer, errors);
  streams_.writeOutput(batchHeader);
  static const std::vector<std::string> standardInputOnly = {
      std::string(platform::standardInputName)};
  for (const std::string& name : sources_.empty() ? standardInputOnly : sources_) {
    if (!convertSource(name, steps, services, work)) break;
  }
  streams_.flushOutput();
  if (streams_.outputFailed()) {
    streams_.writeError("daycount: standard output could not be written\n");
    status_ = batchCannotRead;
  }
  services.endProgram();
}

bool BatchBody::convertSource(std::string_view name, RequestSteps& steps, ProgramServices& services,
                              const WorkArea& work) {
  if (!streams_.openSource(name)) {
    cannotRead("cannot open", name);
    return true;
  }
  std::string line;
  while (streams_.readLine(line)) {
    convertLine(line, steps, services, work);
    if (streams_.outputFailed()) return false;
  }
  if (streams_.readFailed()) cannotRead("cannot read all of", name);
  return true;
}

void BatchBody::convertLine(std::string_view line, RequestSteps& steps, ProgramServices& services,
                            const WorkArea& work) {
  if (!splitRequest(line, fields_)) return;
  if (fields_.size() != requestFields) {
    writeFailedRow(line, "line has " + std::to_string(fields_.size()) + " fields, needs " +
                             std::to_string(requestFields));
    return;
  }
  RuntimeErrorCode error;
  try {
    if (const std::optional<Field> rejected = steps.convertRequest(fields_)) {
      writeFailedRow(line, rejections[static_cast<std::size_t>(*rejected)]);
      return;
    }
    row_.clear();
    steps.appendResult(row_);
    row_ += '\n';
    streams_.writeOutput(row_);
    return;
  } catch (const ProgramEnded&) {
    error = static_cast<RuntimeErrorCode>(work.currentErrorCode);
  }
  std::string words = "run-time error " + std::to_string(error);
  if (const std::string_view meaning = errorMeaning(error); !meaning.empty()) {
    words.append(": ").append(meaning);
  }
  writeFailedRow(line, words);
  // The failed request's state (the variables, the string store and stack,
  // the arithmetic unit, the error cells) is left behind: the next begins
  // from the program body's start.
  services.beginProgramBody(Site::programStart);
}

void BatchBody::writeFailedRow(std::string_view line, std::string_view error) {
  status_ = std::max(status_, batchRowFailed);
  row_.clear();
  for (std::size_t i = 0; i < requestFields; ++i) {
    if (i < fields_.size()) {
      const bool last = i + 1 == requestFields;
      appendCsvField(row_, last ? restOfRequest(line, fields_[i]) : fields_[i], terminal_);
    }
    row_ += ',';
  }
  row_ += ",,,,,,";
  appendCsvField(row_, error, false);
  row_ += '\n';
  streams_.writeOutput(row_);
}

void BatchBody::cannotRead(std::string_view what, std::string_view name) {
  status_ = batchCannotRead;
  std::string message = "daycount: ";
  message.append(what).append(" ");
  message.append(name == platform::standardInputName ? "standard input" : quotedPrintable(name));
  message += '\n';
  streams_.writeError(message);
}

}  // namespace

int runBatch(const std::vector<std::string>& sources, platform::BatchStreams& streams,
             const platform::MachineAnswers& answers, std::vector<std::string> environment) {
  platform::QuietMachine machine(answers, std::move(environment));
  BatchBody body(sources, streams);
  try {
    runDaycount(machine, &body);
  } catch (const std::bad_alloc&) {
    // The host's own memory ran out (a line without end, say): the rows so
    // far stand, and the run is no success.
    streams.flushOutput();
    streams.writeError("daycount: not enough memory to go on\n");
    return batchCannotRead;
  }
  if (!body.ran()) {
    // A start-up refusal: the program never began.
    streams.writeError("daycount: " + printable(machine.standardOutput()) + "\n");
    return batchCannotRead;
  }
  return body.status();
}

}  // namespace daycount
