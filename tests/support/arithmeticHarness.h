// An arithmetic unit for tests inside the run-time error frame: the work area,
// the in-memory host, termination and the error report, with the unit reset
// to the default control word (defaultWord). A fault that checkArithmetic reports, and any
// raiseError, ends in ProgramEnded with the code and the location in the work
// area.
//
// The unit runs on each arithmetic model that this build has, so every test
// written against the harness holds for all of them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/memoryPlatform.h"
#include "runtime/arithmeticUnit.h"
#include "runtime/hardwareExtended.h"
#include "runtime/programEnd.h"
#include "runtime/runtimeErrors.h"
#include "runtime/softwareExtended.h"
#include "runtime/workArea.h"

namespace daycount::testing {

struct ArithmeticModelChoice {
  std::string name;
  std::unique_ptr<ExtendedModel> (*make)();
};

inline std::vector<ArithmeticModelChoice> arithmeticModels() {
  std::vector<ArithmeticModelChoice> models;
  if (hostHasHardwareExtended()) models.push_back({"hardware", &makeHardwareExtended});
  models.push_back({"software", &makeSoftwareExtended});
  return models;
}

inline void PrintTo(const ArithmeticModelChoice& choice, std::ostream* out) { *out << choice.name; }

inline std::string modelName(const ::testing::TestParamInfo<ArithmeticModelChoice>& info) {
  return info.param.name;
}

struct ArithmeticHarness {
  explicit ArithmeticHarness(std::unique_ptr<ExtendedModel> chosen)
      : model(std::move(chosen)), unit(*model, work, errors) {
    errors.attachArithmetic(unit);
    unit.resetArithmetic();
  }

  platform::MemoryPlatform host;
  WorkArea work;
  Termination termination{host, work};
  RuntimeErrors errors{work, termination};
  std::unique_ptr<ExtendedModel> model;
  ArithmeticUnit unit;
};

// A test fixture per model: `harness` is made fresh for every test.
class OnEachModel : public ::testing::TestWithParam<ArithmeticModelChoice> {
 protected:
  ArithmeticHarness harness{GetParam().make()};
  ArithmeticUnit& unit = harness.unit;
  WorkArea& work = harness.work;
};

}  // namespace daycount::testing
