// The in-memory batch streams for tests: named sources held as text, standard
// output and standard error collected in strings.
#pragma once

#include <map>
#include <string>

#include "platform/batchStreams.h"

namespace daycount::platform {

class MemoryBatchStreams final : public BufferedBatchStreams {
 public:
  MemoryBatchStreams();

  // `name` becomes readable with `text` as its content; a name never added
  // cannot be opened.
  void addSource(std::string name, std::string text) {
    sources_[std::move(name)] = std::move(text);
  }
  void setOutputIsTerminal(bool terminal) { terminal_ = terminal; }

  void writeError(std::string_view line) override { error_.append(line); }
  bool outputIsTerminal() const override { return terminal_; }

  // Standard output as far as it has been flushed.
  const std::string& output() const { return *output_; }
  const std::string& error() const { return error_; }

 protected:
  bool openBytes(std::string_view name) override;
  std::ptrdiff_t readBytes(char* into, std::size_t size) override;

 private:
  std::map<std::string, std::string, std::less<>> sources_;
  const std::string* open_ = nullptr;
  std::size_t position_ = 0;
  bool terminal_ = false;
  std::string* output_;  // held by the base's writer
  std::string error_;
};

}  // namespace daycount::platform
