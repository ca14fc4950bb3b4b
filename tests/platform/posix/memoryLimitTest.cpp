// The built program under an address-space limit (setrlimit in the child
// before it starts, as `ulimit -v` does): however little memory the system
// grants, the program either runs or refuses with "Program too big" and
// status 0, never an abort with a C++ run-time message.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "tests/support/runBinary.h"

namespace daycount {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool underAddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool underAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool underAddressSanitizer = false;
#endif

// The program with standard input at its end at once, its address space
// limited to `kib`.
testing::BinaryRun runLimited(rlim_t kib) {
  int out[2], err[2];
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    const int input = ::open("/dev/null", O_RDONLY);
    ::dup2(input, 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    const rlimit limit{kib * 1024, kib * 1024};
    ::setrlimit(RLIMIT_AS, &limit);
    testing::execProgram();
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  testing::BinaryRun run;
  run.standardOutput = testing::readToEnd(out[0]);
  run.standardError = testing::readToEnd(err[0]);
  testing::waitForBinary(child, run);
  return run;
}

// From limits too small for the program to be loaded at all, through those
// where its memory block or the host's own buffers are refused, up to one
// where it runs: every run that got going ends in one of the two ways.
TEST(MemoryLimit, TooLittleAddressSpaceIsTheRefusalNotAnAbort) {
  if (underAddressSanitizer) {
    GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit here leaves";
  }
  if (testing::underEmulator()) {
    GTEST_SKIP() << "the program starts through an emulator here, whose own needs are what "
                    "the address-space limits would measure";
  }
  int refused = 0;
  int ran = 0;
  for (rlim_t kib = 1024; kib <= 16384 && ran == 0; kib += 32) {
    SCOPED_TRACE("ulimit -v " + std::to_string(kib));
    const testing::BinaryRun run = runLimited(kib);
    EXPECT_EQ(run.signal, 0) << run.standardError;
    if (run.exitStatus == 127 && run.standardOutput.empty()) continue;  // not even loaded
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_EQ(run.standardError, "");
    if (run.standardOutput == "Program too big") {
      ++refused;
    } else {
      EXPECT_EQ(run.standardOutput.rfind("THE DAYCOUNT-MASTER", 0), 0u) << run.standardOutput;
      ++ran;
    }
    if (HasFailure()) return;
  }
  EXPECT_GT(refused, 0) << "no limit made the program refuse";
  EXPECT_GT(ran, 0) << "no limit let the program run";
}

}  // namespace
}  // namespace daycount
