// Start-up and termination: what the machine is, the refusals where it does
// not qualify, the memory sizing, and the frame the program body runs in.
//
// runtime/ knows the program only through ProgramImage: the console, the
// string store, the variables and the dialogue are the image's.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/platform.h"
#include "runtime/arithmeticUnit.h"
#include "runtime/buildSettings.h"
#include "runtime/facilityTable.h"
#include "runtime/programEnd.h"
#include "runtime/runtimeErrors.h"
#include "runtime/workArea.h"

namespace daycount {

// The environment switches, in the order they are looked up.
enum class EnvironmentSwitch : std::uint8_t { coprocessor87, cgaSnowCheck, hercules, vga };

struct MachineProfile {
  platform::DosVersion dosVersion{};
  platform::ProcessorClass processorClass = platform::ProcessorClass::i8086;
  bool hasCoprocessor = false;
  std::uint8_t switchesGiven = 0;  // bit n: EnvironmentSwitch n found with a recognised value
  std::uint8_t switchesYes = 0;    // bit n: ... and its value means yes

  bool switchYes(EnvironmentSwitch s) const { return (switchesYes >> static_cast<int>(s)) & 1; }
  bool switchGiven(EnvironmentSwitch s) const { return (switchesGiven >> static_cast<int>(s)) & 1; }
};

enum class StartupRefusal : std::uint8_t { dosVersion, memory, coprocessor, processor };

std::string_view refusalMessage(StartupRefusal refusal);

// The run-time state that start-up builds and every service shares.
struct RuntimeCore {
  explicit RuntimeCore(platform::Platform& host)
      : host(host), termination(host, work), errors(work, termination), facilities(errors) {}
  RuntimeCore(const RuntimeCore&) = delete;
  RuntimeCore& operator=(const RuntimeCore&) = delete;

  platform::Platform& host;
  WorkArea work;
  Termination termination;
  RuntimeErrors errors;
  FacilityTable facilities;
  MachineProfile profile;
  MemoryMap memory;
  std::unique_ptr<ExtendedModel> model;
  std::optional<ArithmeticUnit> arithmetic;
};

class ProgramImage {
 public:
  virtual ~ProgramImage() = default;
  virtual ProgramAreaSizes areaSizes() const = 0;
  // What the display is; the console keeps its findings.
  virtual void detectDisplay(bool herculesYes) = 0;
  virtual void initConsole() = 0;
  virtual void fillFacilityTable(FacilityTable& table) = 0;
  // beginProgramBody's part of the program: first the variables cleared and
  // the string store set up, and last, after the services' own state, an
  // empty StringStack in a new frame.
  virtual void clearVariablesAndStore() = 0;
  virtual void buildFrame() = 0;
  // Runs the program body; it ends only through endProgram or raiseError.
  virtual void runProgramBody() = 0;
};

void probeMachine(RuntimeCore& core, ProgramImage& image);
std::optional<StartupRefusal> checkMachine(RuntimeCore& core);
// Everything up to the start of the program body; the refusal, if any, is
// neither written nor acted on.
std::optional<StartupRefusal> prepareProgram(RuntimeCore& core, ProgramImage& image);
// Returns the exit status.
int startProgram(RuntimeCore& core, ProgramImage& image);
void beginProgramBody(RuntimeCore& core, ProgramImage& image);

}  // namespace daycount
