// Runs the built program as a child process with the given standard input and
// environment entries added, and collects its standard output, standard error
// and exit status.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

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

// Starts the built program; descriptors of the test's own are not inherited
// when opened close-on-exec. SIGPIPE has its default action in the child, as a
// shell starts it, whatever the test process does with it.
inline pid_t startBinary(const std::vector<std::string>& arguments, ChildDescriptors descriptors,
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
    std::vector<char*> argv;
    std::string program = DAYCOUNT_BINARY;
    argv.push_back(program.data());
    std::vector<std::string> copies = arguments;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  return child;
}

// Everything that comes through `fd` until its end; closes it.
inline std::string readToEnd(int fd) {
  std::string bytes;
  char buffer[65536];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  return bytes;
}

// Waits for the child's end and notes how it ended.
inline void waitForBinary(pid_t child, BinaryRun& run) {
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFEXITED(status)) run.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
}

inline BinaryRun runBinary(const std::vector<std::string>& arguments, const std::string& input,
                           const std::vector<std::string>& environment = {}) {
  int in[2], out[2], err[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
    return {};
  }
  const pid_t child = startBinary(arguments, {in[0], out[1], err[1]}, environment);
  close(in[0]);
  close(out[1]);
  close(err[1]);
  signal(SIGPIPE, SIG_IGN);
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

}  // namespace daycount::testing
