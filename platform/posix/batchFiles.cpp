// The batch's streams on POSIX: files opened read-only, standard input as
// descriptor 0, standard output through a DescriptorWriter, and SIGPIPE
// ignored while they are open, so that a reader that goes away fails the
// output instead of killing the program.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>

#include "platform/batchStreams.h"
#include "platform/posix/descriptorReader.h"
#include "platform/posix/descriptorWriter.h"

namespace daycount::platform {

namespace {

class DescriptorBatchStreams final : public BufferedBatchStreams {
 public:
  DescriptorBatchStreams()
      : BufferedBatchStreams(std::make_unique<DescriptorWriter>(STDOUT_FILENO)),
        terminal_(::isatty(STDOUT_FILENO) == 1) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigpipeIgnored_ = sigaction(SIGPIPE, &ignore, &previousSigpipe_) == 0;
  }
  ~DescriptorBatchStreams() override {
    closeSource();
    if (sigpipeIgnored_) sigaction(SIGPIPE, &previousSigpipe_, nullptr);
  }

  void writeError(std::string_view line) override {
    errors_.append(line);
    errors_.flush();
  }
  bool outputIsTerminal() const override { return terminal_; }

 protected:
  bool openBytes(std::string_view name) override {
    closeSource();
    if (name == standardInputName) {
      fd_ = STDIN_FILENO;
      return true;
    }
    const std::string path(name);
    do {
      fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) return false;
    // A folder opens but cannot be read: refused here, like any unreadable file.
    struct stat status {};
    if (::fstat(fd_, &status) != 0 || S_ISDIR(status.st_mode)) {
      closeSource();
      return false;
    }
    return true;
  }
  std::ptrdiff_t readBytes(char* into, std::size_t size) override {
    return readWaiting(fd_, into, size);
  }

 private:
  void closeSource() {
    if (fd_ > STDIN_FILENO) ::close(fd_);
    fd_ = -1;
  }

  bool terminal_;
  DescriptorWriter errors_{STDERR_FILENO};
  int fd_ = -1;
  bool sigpipeIgnored_ = false;
  struct sigaction previousSigpipe_ {};
};

}  // namespace

std::unique_ptr<BatchStreams> openBatchStreams() {
  return std::make_unique<DescriptorBatchStreams>();
}

}  // namespace daycount::platform
