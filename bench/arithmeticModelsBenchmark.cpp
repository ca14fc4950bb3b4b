// The number work of the program on both arithmetic models, side by side in
// one run: formatNumber of the values a result block shows (and of values
// across the whole binary32 range), parseDecimalNumber of typical and long
// answers, and one whole conversion (dayNumbersOf, gregorianDateOf,
// eraYearOf) through the program's own services. Argument 0 is the hardware
// 80-bit unit, 1 the software model.
#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

#include "app/calendar.h"
#include "app/constantTexts.h"
#include "app/daycountProgram.h"
#include "console/answerConversion.h"
#include "console/numberFormatting.h"
#include "platform/memoryPlatform.h"
#include "runtime/hardwareExtended.h"

namespace daycount {
namespace {

// The program prepared as start-up leaves it, with the "87" switch choosing
// the model, and the program body's frame built.
struct ProgramFrame {
  explicit ProgramFrame(bool hardware)
      : host({}, {hardware ? "87=Y" : "87=N"}), core(host), program(core) {
    prepareProgram(core, program);
    beginProgramBody(core, program);
    // The optional lets the services wait until prepareProgram has run, since building them
    // dereferences core.arithmetic.
    services.emplace(core.facilities, core.work, *core.arithmetic, program.registers());
  }
  ArithmeticUnit& unit() { return *core.arithmetic; }

  // The order matters: members are built from top to bottom, and the core takes the host, the
  // program the core.
  platform::MemoryPlatform host;
  RuntimeCore core;
  DaycountProgram program;
  std::optional<ProgramServices> services;
};

// Marks the run as skipped when argument 0 asks for a unit the host lacks. The caller must then
// return at once, before it builds a ProgramFrame with 87=Y.
bool modelMissing(benchmark::State& state) {
  if (state.range(0) == 0 && !hostHasHardwareExtended()) {
    state.SkipWithError("no hardware 80-bit unit in this build");
    return true;
  }
  return false;
}

void formatValues(benchmark::State& state, const std::vector<SingleReal>& values) {
  if (modelMissing(state)) return;
  ProgramFrame frame(state.range(0) == 0);
  std::vector<ExtendedReal> loaded;
  // Loading happens ahead of the timed loop, so the loop measures formatting alone.
  for (const SingleReal value : values) loaded.push_back(frame.unit().load(value));
  std::array<std::uint8_t, numberTextBytes> text{};
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(formatNumber(frame.unit(), loaded[next], text));
    benchmark::ClobberMemory();
    // The index wraps by comparison, which spares the timed loop a division: with 8 values it runs
    // from 0 to 7, then starts at 0 again.
    next = next + 1 == loaded.size() ? 0 : next + 1;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_formatNumberResultBlock(benchmark::State& state) {
  formatValues(state, {15.0f, 10.0f, 1582.0f, 5.0f, 2299161.0f, 2451545.0f, 31.0f, 4800.0f});
}
BENCHMARK(BM_formatNumberResultBlock)->Arg(0)->Arg(1);

// The values run from the smallest subnormal binary32 number, through the smallest normal one, to
// the largest finite one.
void BM_formatNumberWholeRange(benchmark::State& state) {
  formatValues(state, {1.4E-45f, 1.17549435E-38f, 0.00001234f, 1.0f / 3.0f, 123456.75f, 12345678.0f,
                       1E+20f, 3.4028235E+38f});
}
BENCHMARK(BM_formatNumberWholeRange)->Arg(0)->Arg(1);

void parseAnswers(benchmark::State& state, const std::vector<std::string>& answers) {
  if (modelMissing(state)) return;
  ProgramFrame frame(state.range(0) == 0);
  std::size_t next = 0;
  for (auto _ : state) {
    const std::string& answer = answers[next];
    // The length is passed as 16 bits, so an answer must stay below 65536 bytes.
    benchmark::DoNotOptimize(
        parseDecimalNumber(frame.unit(), reinterpret_cast<const std::uint8_t*>(answer.data()),
                           static_cast<std::uint16_t>(answer.size())));
    next = next + 1 == answers.size() ? 0 : next + 1;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_parseDecimalNumberDialogueAnswers(benchmark::State& state) {
  parseAnswers(state, {"15", "10", "1582", "31", "4800", "1", "12", "2000"});
}
BENCHMARK(BM_parseDecimalNumberDialogueAnswers)->Arg(0)->Arg(1);

// The last two answers lie just inside the normal range of the 80-bit format, roughly 3.4E-4932 to
// 1.2E4932.
void BM_parseDecimalNumberLongAnswers(benchmark::State& state) {
  parseAnswers(state, {"3.14159265358979323846", "-0.000012345678E-20", "1234567890123456789",
                       "6.02214076E23", "1E-4931", "9.999999999E4931"});
}
BENCHMARK(BM_parseDecimalNumberLongAnswers)->Arg(0)->Arg(1);

void BM_oneConversion(benchmark::State& state) {
  if (modelMissing(state)) return;
  ProgramFrame frame(state.range(0) == 0);
  ProgramServices& services = *frame.services;
  ProgramVariables variables{};
  // loadConstant supplies the text that assignString then stores in eraIn, so the two calls must
  // keep this order. The era is set once; the loop changes only the date.
  services.loadConstant(Site::adNormalise, Text::upperAD);
  services.assignString(Site::adNormalise, variables.strings.eraIn);
  NumericVariables& v = variables.numbers;
  v.eraOffset = 0;
  v.eraSign = 1;
  int step = 0;
  for (auto _ : state) {
    // The day stops at 28, so it exists in every month. Step 30 gives day 3, month 7, year 31.
    v.dayIn = static_cast<SingleReal>(1 + step % 28);
    v.monthIn = static_cast<SingleReal>(1 + step % 12);
    v.yearIn = static_cast<SingleReal>(1 + step % 4800);
    dayNumbersOf(services, v);
    // Taking jdnJulian makes this a Julian to Gregorian conversion, and it needs dayNumbersOf to
    // have run for the same date.
    v.dayNumber = v.jdnJulian;
    gregorianDateOf(services, v);
    eraYearOf(services, variables);
    benchmark::DoNotOptimize(v.yearOut);
    ++step;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_oneConversion)->Arg(0)->Arg(1);

}  // namespace
}  // namespace daycount
