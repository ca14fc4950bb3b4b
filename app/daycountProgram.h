// The program as start-up sees it: the console, the string values and their
// store, the line editor, the answer conversion, the variables and the
// dialogue, built on the run-time core and bound into the FacilityTable.
#pragma once

#include <array>
#include <optional>

#include "app/constantTexts.h"
#include "app/programServices.h"
#include "app/programVariables.h"
#include "console/answerConversion.h"
#include "console/consoleOutput.h"
#include "console/lineInput.h"
#include "runtime/startup.h"
#include "strings/stringStore.h"
#include "strings/stringValues.h"

namespace daycount {

// The program's fixed areas: its constant texts, its variables, the string
// store's first HandleTable.
inline constexpr ProgramAreaSizes daycountAreaSizes = {
    static_cast<std::uint32_t>(stringConstantTable.size()), sizeof(NumericVariables),
    sizeof(StringVariables), StoreSizes::fromArena(buildSettings.arenaBytes).tableBytes};
static_assert(sizeof(NumericVariables) == 22 * sizeof(SingleReal) &&
                  sizeof(StringVariables) == 5 * sizeof(StringHandle),
              "the variables lie side by side, as in the data area");
// Where the string store's records sit in the memory block, and the owner
// word they carry, are part of the block's bytes, which the memory-digest
// guard holds to its recorded values.
static_assert(memoryMapFor(daycountAreaSizes).dataAreaParagraph == 811 &&
              memoryMapFor(daycountAreaSizes).firstTableParagraph == 1034 &&
              memoryMapFor(daycountAreaSizes).poolStartParagraph == 1803 &&
              memoryMapFor(daycountAreaSizes).neededParagraphs == 3851);

// A program body that takes the dialogue's place (many dates at once): it
// runs from beginProgramBody to endProgram with the program's services and
// variables, fills the AnswerLine itself, raises its run-time errors as the
// services do, and finds the code of one in the work area.
class ProgramBody {
 public:
  virtual ~ProgramBody() = default;
  virtual void run(ProgramServices& services, ProgramVariables& variables, AnswerLine& answer,
                   RuntimeErrors& errors, const WorkArea& work) = 0;
};

class DaycountProgram final : public ProgramImage {
 public:
  // Without a body, the body is the dialogue.
  explicit DaycountProgram(RuntimeCore& core, ProgramBody* body = nullptr);

  ProgramAreaSizes areaSizes() const override { return daycountAreaSizes; }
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
  // The registers the program body and the services share.
  ServiceRegisters& registers() { return registers_; }
  const AnswerLine& answer() const { return input_.answer(); }

 private:
  RuntimeCore& core_;
  ProgramBody* body_;
  ConsoleOutput console_;
  LineInput input_;
  std::optional<StringStore> store_;
  std::optional<StringValues> strings_;
  std::optional<AnswerConversion> conversion_;
  ProgramVariables variables_;
  // Beside the services' objects: an entry point finds them at a fixed
  // place from its own object.
  ServiceRegisters registers_;
};

// Runs the whole program on a host; returns the exit status.
int runDaycount(platform::Platform& host, ProgramBody* body = nullptr);

}  // namespace daycount
