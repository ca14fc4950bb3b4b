// The number conversions on the hardware arithmetic unit: formatNumber of the
// values the result block shows (and of values across the whole binary32
// range), and parseDecimalNumber of typical and long answers.
#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

#include "console/answerConversion.h"
#include "console/numberFormatting.h"
#include "platform/memoryPlatform.h"
#include "runtime/arithmeticUnit.h"
#include "runtime/hardwareExtended.h"
#include "runtime/programEnd.h"
#include "runtime/runtimeErrors.h"

namespace daycount {
namespace {

struct HardwareUnit {
  // The unit takes the errors object, which in turn needs the unit, so the errors are built first
  // and given the unit here. The reset follows, before any number is worked on.
  HardwareUnit() : model(makeHardwareExtended()), unit(*model, work, errors) {
    errors.attachArithmetic(unit);
    unit.resetArithmetic();
  }
  // Members are built in this order, whatever the initialiser list says: termination takes host
  // and work, errors takes work and termination, and unit comes last because it takes the
  // dereferenced model.
  platform::MemoryPlatform host;
  WorkArea work;
  Termination termination{host, work};
  RuntimeErrors errors{work, termination};
  std::unique_ptr<ExtendedModel> model;
  ArithmeticUnit unit;
};

void formatValues(benchmark::State& state, const std::vector<SingleReal>& values) {
  // The test must come before HardwareUnit is built, since its constructor makes the hardware
  // model and dereferences it at once.
  if (!hostHasHardwareExtended()) {
    state.SkipWithError("no hardware 80-bit unit in this build");
    return;
  }
  HardwareUnit hardware;
  std::vector<ExtendedReal> loaded;
  // Each binary32 value is widened once, outside the timing.
  for (const SingleReal value : values) loaded.push_back(hardware.unit.load(value));
  std::array<std::uint8_t, numberTextBytes> text{};
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(formatNumber(hardware.unit, loaded[next], text));
    // The compiler must treat memory as read and changed here, so the digits written to text count
    // as used on each pass.
    benchmark::ClobberMemory();
    next = next + 1 == loaded.size() ? 0 : next + 1;
  }
  // One iteration handles one value, so the reported rate is numbers formatted per second.
  state.SetItemsProcessed(state.iterations());
}

void BM_formatNumberResultBlock(benchmark::State& state) {
  formatValues(state, {15.0f, 10.0f, 1582.0f, 5.0f, 2299161.0f, 2451545.0f, 31.0f, 4800.0f});
}
BENCHMARK(BM_formatNumberResultBlock);

void BM_formatNumberWholeRange(benchmark::State& state) {
  formatValues(state, {1.4E-45f, 1.17549435E-38f, 0.00001234f, 1.0f / 3.0f, 123456.75f,
                       12345678.0f, 1E+20f, 3.4028235E+38f});
}
BENCHMARK(BM_formatNumberWholeRange);

void parseAnswers(benchmark::State& state, const std::vector<std::string>& answers) {
  if (!hostHasHardwareExtended()) {
    state.SkipWithError("no hardware 80-bit unit in this build");
    return;
  }
  HardwareUnit hardware;
  std::size_t next = 0;
  for (auto _ : state) {
    const std::string& answer = answers[next];
    benchmark::DoNotOptimize(parseDecimalNumber(
        hardware.unit, reinterpret_cast<const std::uint8_t*>(answer.data()),
        static_cast<std::uint16_t>(answer.size())));
    next = next + 1 == answers.size() ? 0 : next + 1;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_parseDecimalNumberDialogueAnswers(benchmark::State& state) {
  parseAnswers(state, {"15", "10", "1582", "31", "4800", "1", "12", "2000"});
}
BENCHMARK(BM_parseDecimalNumberDialogueAnswers);

// 1234567890123456789 still fits a 64-bit significand exactly, while the 21 digits of the first
// answer, taken as a whole number, do not.
void BM_parseDecimalNumberLongAnswers(benchmark::State& state) {
  parseAnswers(state, {"3.14159265358979323846", "-0.000012345678E-20", "1234567890123456789",
                       "6.02214076E23", "1E-4931", "9.999999999E4931"});
}
BENCHMARK(BM_parseDecimalNumberLongAnswers);

}  // namespace
}  // namespace daycount
