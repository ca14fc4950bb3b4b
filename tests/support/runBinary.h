// Runs the built program as a child process with the given standard input and
// environment entries added, and collects its standard output, standard error
// and exit status. On Windows the child is started with CreateProcess (under
// wine where the suite runs there), its standard handles made from the C
// run-time's descriptors, so the tests hand descriptors around alike.
#pragma once

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <thread>
#else
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <string>
#include <vector>

#include "tests/support/programCommand.h"

namespace daycount::testing {

struct BinaryRun {
  std::string standardOutput;
  std::string standardError;
  int exitStatus = -1;  // -1 when it did not exit normally
  int signal = 0;
};

// What the child gets as standard input, output and error: a descriptor each,
// or closedDescriptor for one it starts without.
inline constexpr int closedDescriptor = -1;
struct ChildDescriptors {
  int input;
  int output;
  int error;
};

// Everything that comes through `fd` until its end; closes it (the C run-time's
// descriptors, on every system).
inline std::string readToEnd(int fd) {
  std::string bytes;
  char buffer[65536];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  return bytes;
}

#if defined(_WIN32)

using ChildProcess = HANDLE;

// A pipe whose ends the test keeps to itself until it hands one to a child.
inline bool makePipe(int ends[2]) { return _pipe(ends, 65536, _O_BINARY | _O_NOINHERIT) == 0; }
// How many bytes the pipe holds before a writer waits.
inline int pipeCapacity(int) { return 65536; }
inline int bytesWaiting(int readEnd) {
  DWORD waiting = 0;
  PeekNamedPipe(reinterpret_cast<HANDLE>(_get_osfhandle(readEnd)), nullptr, 0, nullptr, &waiting,
                nullptr);
  return static_cast<int>(waiting);
}
// A write to a pipe without a reader fails; there is no signal to ignore.
inline void ignoreBrokenPipes() {}

// One argument of a command line, quoted as the C run-time splits them.
inline std::string quotedArgument(const std::string& argument) {
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, '\\');
  quoted += '"';
  return quoted;
}

// The test's own environment with `entries` added; an entry replaces one of
// the same name, as putenv does.
inline std::string environmentBlock(const std::vector<std::string>& entries) {
  const auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=', 1)); };
  std::string block;
  char* own = GetEnvironmentStringsA();
  for (const char* entry = own; *entry != '\0'; entry += std::string(entry).size() + 1) {
    const std::string text = entry;
    bool replaced = false;
    for (const std::string& added : entries) replaced = replaced || nameOf(added) == nameOf(text);
    if (!replaced) block.append(text).push_back('\0');
  }
  FreeEnvironmentStringsA(own);
  for (const std::string& added : entries) block.append(added).push_back('\0');
  block.push_back('\0');
  return block;
}

// Starts the built program; only the three handles given are inherited.
inline ChildProcess startBinary(const std::vector<std::string>& arguments,
                                ChildDescriptors descriptors,
                                const std::vector<std::string>& environment = {}) {
  std::string commandLine = quotedArgument(DAYCOUNT_BINARY);
  for (const std::string& argument : arguments)
    commandLine.append(" ").append(quotedArgument(argument));
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  HANDLE* targets[3] = {&startup.hStdInput, &startup.hStdOutput, &startup.hStdError};
  const int wanted[3] = {descriptors.input, descriptors.output, descriptors.error};
  for (int i = 0; i < 3; ++i) {
    *targets[i] = nullptr;
    if (wanted[i] == closedDescriptor) continue;
    DuplicateHandle(GetCurrentProcess(), reinterpret_cast<HANDLE>(_get_osfhandle(wanted[i])),
                    GetCurrentProcess(), targets[i], 0, TRUE, DUPLICATE_SAME_ACCESS);
  }
  std::string block = environmentBlock(environment);
  PROCESS_INFORMATION process{};
  const bool started = CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0,
                                      block.data(), nullptr, &startup, &process);
  for (HANDLE* target : targets) {
    if (*target != nullptr) CloseHandle(*target);
  }
  if (!started) return nullptr;
  CloseHandle(process.hThread);
  return process.hProcess;
}

// Waits for the child's end and notes its exit status.
inline void waitForBinary(ChildProcess child, BinaryRun& run) {
  if (child == nullptr) return;
  WaitForSingleObject(child, INFINITE);
  DWORD status = 0;
  if (GetExitCodeProcess(child, &status)) run.exitStatus = static_cast<int>(status);
  CloseHandle(child);
}

// The input written and standard error read on threads of their own, so
// that no pipe fills while the test waits on another.
inline BinaryRun runBinary(const std::vector<std::string>& arguments, const std::string& input,
                           const std::vector<std::string>& environment = {}) {
  int in[2], out[2], err[2];
  if (!makePipe(in) || !makePipe(out) || !makePipe(err)) return {};
  const ChildProcess child = startBinary(arguments, {in[0], out[1], err[1]}, environment);
  _close(in[0]);
  _close(out[1]);
  _close(err[1]);
  std::thread writer([&] {
    std::size_t written = 0;
    while (written < input.size()) {
      const int n =
          _write(in[1], input.data() + written,
                 static_cast<unsigned>(std::min<std::size_t>(input.size() - written, 65536)));
      if (n <= 0) break;
      written += static_cast<std::size_t>(n);
    }
    _close(in[1]);
  });
  BinaryRun run;
  std::thread errors([&] { run.standardError = readToEnd(err[0]); });
  run.standardOutput = readToEnd(out[0]);
  errors.join();
  writer.join();
  waitForBinary(child, run);
  return run;
}

#else

using ChildProcess = pid_t;

inline bool makePipe(int ends[2]) { return pipe2(ends, O_CLOEXEC) == 0; }
inline int pipeCapacity(int fd) { return fcntl(fd, F_GETPIPE_SZ); }
inline int bytesWaiting(int readEnd) {
  int held = 0;
  ioctl(readEnd, FIONREAD, &held);
  return held;
}
// A test that writes to a child that may have ended must not die of SIGPIPE.
inline void ignoreBrokenPipes() { signal(SIGPIPE, SIG_IGN); }

// Starts the built program; descriptors of the test's own are not inherited
// when opened close-on-exec. SIGPIPE has its default action in the child, as a
// shell starts it, whatever the test process does with it.
inline ChildProcess startBinary(const std::vector<std::string>& arguments,
                                ChildDescriptors descriptors,
                                const std::vector<std::string>& environment = {}) {
  const pid_t child = fork();
  if (child == 0) {
    const int wanted[3] = {descriptors.input, descriptors.output, descriptors.error};
    for (int target = 0; target < 3; ++target) {
      if (wanted[target] == closedDescriptor) {
        close(target);
      } else if (wanted[target] != target) {
        dup2(wanted[target], target);
      }
    }
    signal(SIGPIPE, SIG_DFL);
    for (const std::string& entry : environment) putenv(const_cast<char*>(entry.c_str()));
    execProgram(arguments);
    _exit(127);
  }
  return child;
}

// Waits for the child's end and notes how it ended.
inline void waitForBinary(ChildProcess child, BinaryRun& run) {
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFEXITED(status)) run.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
}

inline BinaryRun runBinary(const std::vector<std::string>& arguments, const std::string& input,
                           const std::vector<std::string>& environment = {}) {
  int in[2], out[2], err[2];
  if (!makePipe(in) || !makePipe(out) || !makePipe(err)) return {};
  const ChildProcess child = startBinary(arguments, {in[0], out[1], err[1]}, environment);
  close(in[0]);
  close(out[1]);
  close(err[1]);
  ignoreBrokenPipes();
  BinaryRun run;
  std::size_t written = 0;
  bool inputOpen = true;
  if (input.empty()) {
    close(in[1]);
    inputOpen = false;
  }
  fcntl(in[1], F_SETFL, O_NONBLOCK);
  bool outOpen = true, errOpen = true;
  while (outOpen || errOpen) {
    pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {in[1], POLLOUT, 0}};
    const nfds_t count = inputOpen ? 3 : 2;
    if (poll(fds, count, 10000) <= 0) break;
    char buffer[65536];
    for (int i = 0; i < 2; ++i) {
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n <= 0) {
        (i == 0 ? outOpen : errOpen) = false;
      } else {
        (i == 0 ? run.standardOutput : run.standardError).append(buffer, static_cast<size_t>(n));
      }
    }
    if (inputOpen && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      const ssize_t n = write(in[1], input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<std::size_t>(n);
      if (n < 0 || written == input.size()) {
        close(in[1]);
        inputOpen = false;
      }
    }
  }
  if (inputOpen) close(in[1]);
  close(out[0]);
  close(err[0]);
  waitForBinary(child, run);
  return run;
}

#endif

}  // namespace daycount::testing
