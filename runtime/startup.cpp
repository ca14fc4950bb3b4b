/*
 * Takes the program from an unknown machine to a running body. prepareProgram probes the host into
 * core.profile, sizes memory, applies the refusals, and only then builds the arithmetic, the
 * console, the work area and the facility table, since each step reads what earlier ones left in
 * RuntimeCore. startProgram wraps that, turning a refusal into a message and a ProgramEnded
 * exception into the exit status. beginProgramBody puts the same state back to its starting values
 * and relies on prepareProgram having filled core.arithmetic.
 */
#include "runtime/startup.h"

#include <new>

#include "runtime/arithmeticSelection.h"
#include "runtime/environmentSwitch.h"

namespace daycount {

namespace {

// The order must match EnvironmentSwitch: the index here is the bit number in the profile's switch
// masks.
constexpr std::string_view switchNames[] = {"87", "CGASNOWCHK", "HERC", "VGA"};

// The standard rate of the system timer: channel 0, mode 3, the full count.
void resetSystemTimer(platform::Platform& host) {
  const std::uint8_t tick = host.readBiosByte(platform::biosTickCountOffset);
  // Waits for the tick count to change, so the timer is reprogrammed just after a tick; the bound
  // of 65,536 polls ends the wait on a host whose count stands still.
  for (int wait = 0; wait < 65536 && host.readBiosByte(platform::biosTickCountOffset) == tick;
       ++wait) {
  }
  host.writePort(0x61, host.readPort(0x61) & 0xFC);  // the speaker off
  host.writePort(0x43, 0x36);                        // channel 0, both bytes, mode 3
  host.writePort(0x40, 0x00);                        // a count of 0 is 65,536
  host.writePort(0x40, 0x00);
}

void prepareWorkArea(RuntimeCore& core) {
  // The return point belongs to the call under way, not to the work area.
  const std::uint16_t returnPoint = core.work.returnPoint;
  // Also puts the control words back to their defaults and zeroes the top of memory, which is why
  // both are set up again below.
  core.work = WorkArea{};
  core.work.returnPoint = returnPoint;
  core.arithmetic->prepareControlWords(programReservedBits);
  core.work.topOfMemoryParagraphs = core.host.largestMemoryBlockParagraphs();
}

}  // namespace

std::string_view refusalMessage(StartupRefusal refusal) {
  switch (refusal) {
    case StartupRefusal::dosVersion: return "Requires DOS 2/3.XX";
    case StartupRefusal::memory: return "Program too big";
    case StartupRefusal::coprocessor: return "No 8087";
    case StartupRefusal::processor: return "No 80286/80386";
  }
  return {};
}

void probeMachine(RuntimeCore& core, ProgramImage& image) {
  MachineProfile& profile = core.profile;
  profile = MachineProfile{};
  for (int s = 0; s < 4; ++s) {
    const SwitchValue value = findSwitch(core.host.environment(), switchNames[s]);
    if (value == SwitchValue::absent) continue;
    profile.switchesGiven |= static_cast<std::uint8_t>(1u << s);
    // A switch meaning no sets only its given bit: for "87", the first name, switchesGiven gains 1
    // and switchesYes stays 0, so the coprocessor counts as absent without the hardware being
    // asked.
    if (value == SwitchValue::yes) profile.switchesYes |= static_cast<std::uint8_t>(1u << s);
  }
  profile.dosVersion = core.host.dosVersion();
  profile.processorClass = core.host.processorClass();
  if (profile.switchGiven(EnvironmentSwitch::coprocessor87)) {
    profile.hasCoprocessor = profile.switchYes(EnvironmentSwitch::coprocessor87);
  } else if (profile.processorClass == platform::ProcessorClass::i80286OrLater) {
    profile.hasCoprocessor = (core.host.equipmentList() & platform::equipmentCoprocessorBit) != 0;
  } else {
    profile.hasCoprocessor = core.host.probeCoprocessor();
  }
  image.detectDisplay(profile.switchYes(EnvironmentSwitch::hercules));
}

std::optional<StartupRefusal> checkMachine(RuntimeCore& core) {
  if (core.profile.dosVersion.major < 2) return StartupRefusal::dosVersion;
  // The memory block grown to the largest size the host allows; no limit caps it.
  const std::uint32_t top = core.host.largestMemoryBlockParagraphs();
  // Needs core.memory already worked out from the image's area sizes.
  if (top < core.memory.neededParagraphs) return StartupRefusal::memory;
  if (buildSettings.needsCoprocessor && !core.profile.hasCoprocessor) {
    return StartupRefusal::coprocessor;
  }
  if (buildSettings.needs80286 && core.profile.processorClass == platform::ProcessorClass::i8086) {
    return StartupRefusal::processor;
  }
  return std::nullopt;
}

std::optional<StartupRefusal> prepareProgram(RuntimeCore& core, ProgramImage& image) {
  probeMachine(core, image);
  core.host.installHandlers();
  core.memory = memoryMapFor(image.areaSizes());
  // The order of the tests in checkMachine decides which refusal is reported when several apply.
  if (const auto refusal = checkMachine(core)) return refusal;
  core.model = makeArithmeticModel(core.profile.hasCoprocessor);
  core.arithmetic.emplace(*core.model, core.work, core.errors);
  core.errors.attachArithmetic(*core.arithmetic);
  image.initConsole();
  prepareWorkArea(core);
  image.fillFacilityTable(core.facilities);
  return std::nullopt;
}

int startProgram(RuntimeCore& core, ProgramImage& image) {
  std::optional<StartupRefusal> refusal;
  try {
    refusal = prepareProgram(core, image);
  } catch (const std::bad_alloc&) {
    refusal = StartupRefusal::memory;  // the host's memory would not even hold the run-time
  }
  if (refusal) {
    core.host.writeStandardOutput(refusalMessage(*refusal));
    // The handlers went in before the checks, so a refusal has to take them out again.
    core.host.restoreHandlers();
    return 0;
  }
  try {
    image.runProgramBody();
    // The program body never returns; should it, the end is still the orderly one.
    core.termination.endProgram();
  } catch (const ProgramEnded& end) {
    return end.exitStatus;
  }
}

void beginProgramBody(RuntimeCore& core, ProgramImage& image) {
  // The order matters: variables and store come before the services' state, and the frame comes
  // last.
  core.errors.resetErrorState();
  image.clearVariablesAndStore();
  prepareWorkArea(core);
  resetSystemTimer(core.host);
  core.arithmetic->resetArithmetic();
  image.buildFrame();
}

}  // namespace daycount
