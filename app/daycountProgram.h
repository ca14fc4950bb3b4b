// The program as start-up sees it: the console, the string values and their
// store, the line editor, the answer conversion, the variables and the
// dialogue, built on the run-time core and bound into the FacilityTable.
#pragma once

#include <array>
#include <optional>

#include "app/programServices.h"
#include "app/programVariables.h"
#include "console/answerConversion.h"
#include "console/consoleOutput.h"
#include "console/lineInput.h"
#include "strings/stringStore.h"
#include "strings/stringValues.h"
#include "runtime/startup.h"

namespace daycount {

class DaycountProgram final : public ProgramImage {
 public:
  explicit DaycountProgram(RuntimeCore& core);

  std::uint32_t constantTableBytes() const override;
  void detectDisplay(bool herculesYes) override;
  void initConsole() override;
  void fillFacilityTable(FacilityTable& table) override;
  void clearVariablesAndStore() override;
  void buildFrame() override;
  void runProgramBody() override;

  // For tests: the state between statements (the store and the string
  // values exist once the program body has begun).
  bool bodyBegun() const { return strings_.has_value(); }
  const ProgramVariables& variables() const { return variables_; }
  const StringValues& strings() const { return *strings_; }
  StringStore& store() { return *store_; }
  ConsoleOutput& console() { return console_; }
  const AnswerLine& answer() const { return input_.answer(); }

 private:
  RuntimeCore& core_;
  ConsoleOutput console_;
  LineInput input_;
  std::optional<StringStore> store_;
  std::optional<StringValues> strings_;
  std::optional<AnswerConversion> conversion_;
  ProgramVariables variables_;
};

// Runs the whole program on a host; returns the exit status.
int runDaycount(platform::Platform& host);

}  // namespace daycount
