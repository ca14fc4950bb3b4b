// The batch's streams on Windows: files opened for reading with CreateFileA
// (the name as the C run-time gave it), standard input and output as the
// standard handles in binary, standard output through a HandleWriter. A pipe
// that ends (its writer closed it) is the end of its source.
#include <windows.h>

#include <string>

#include "platform/batchStreams.h"
#include "platform/windows/handleWriter.h"

namespace daycount::platform {

namespace {

bool isConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

class HandleBatchStreams final : public BufferedBatchStreams {
 public:
  HandleBatchStreams()
      : BufferedBatchStreams(std::make_unique<HandleWriter>(GetStdHandle(STD_OUTPUT_HANDLE))),
        terminal_(isConsole(GetStdHandle(STD_OUTPUT_HANDLE))) {}
  ~HandleBatchStreams() override { closeSource(); }

  void writeError(std::string_view line) override {
    errors_.append(line);
    errors_.flush();
  }
  bool outputIsTerminal() const override { return terminal_; }

 protected:
  bool openBytes(std::string_view name) override {
    closeSource();
    if (name == standardInputName) {
      handle_ = GetStdHandle(STD_INPUT_HANDLE);
      owned_ = false;
      return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE;
    }
    const std::string path(name);
    handle_ = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    owned_ = handle_ != INVALID_HANDLE_VALUE;
    return owned_;
  }
  std::ptrdiff_t readBytes(char* into, std::size_t size) override {
    DWORD got = 0;
    const DWORD asked = static_cast<DWORD>(size < (1u << 30) ? size : (1u << 30));
    if (ReadFile(handle_, into, asked, &got, nullptr)) return static_cast<std::ptrdiff_t>(got);
    return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
  }

 private:
  void closeSource() {
    if (owned_) CloseHandle(handle_);
    owned_ = false;
    handle_ = INVALID_HANDLE_VALUE;
  }

  bool terminal_;
  HandleWriter errors_{GetStdHandle(STD_ERROR_HANDLE)};
  HANDLE handle_ = INVALID_HANDLE_VALUE;
  bool owned_ = false;
};

}  // namespace

std::unique_ptr<BatchStreams> openBatchStreams() { return std::make_unique<HandleBatchStreams>(); }

}  // namespace daycount::platform
