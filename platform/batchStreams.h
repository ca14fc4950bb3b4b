// What many dates at once need of the host: the named sources read line by
// line, the rows written to standard output, a message on standard error.
// Each system's host folder gives its own form (openBatchStreams); tests use
// the in-memory one (memoryBatchStreams.h).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/outputBuffer.h"

namespace daycount::platform {

// The name that stands for standard input.
inline constexpr std::string_view standardInputName = "-";

class BatchStreams {
 public:
  virtual ~BatchStreams() = default;

  // Makes the named file (standardInputName: standard input) the one that
  // readLine reads; false, with nothing open, when it cannot be read.
  virtual bool openSource(std::string_view name) = 0;
  // The next line of the open source without its line end ("\n", or "\r\n");
  // the last line may lack one. False at the end of the source, or when it
  // can no longer be read (readFailed then tells).
  virtual bool readLine(std::string& line) = 0;
  virtual bool readFailed() const = 0;
  // Bytes for standard output; they may wait in a buffer until flushOutput or
  // until readLine has to read more.
  // Once a write has failed, the rest is dropped and outputFailed tells.
  virtual void writeOutput(std::string_view bytes) = 0;
  virtual void flushOutput() = 0;
  virtual bool outputFailed() const = 0;
  // One line for standard error, its line end included.
  virtual void writeError(std::string_view line) = 0;
  // Standard output is a terminal (or a console), where bytes can act as
  // control codes.
  virtual bool outputIsTerminal() const = 0;
};

// The line splitting and the output buffer of every form, over the raw reads
// and writes of the system's streams.
class BufferedBatchStreams : public BatchStreams {
 public:
  // `output`: standard output's writer.
  explicit BufferedBatchStreams(std::unique_ptr<OutputBuffer> output)
      : output_(std::move(output)) {}

  bool openSource(std::string_view name) final;
  bool readLine(std::string& line) final;
  bool readFailed() const final { return readFailed_; }
  void writeOutput(std::string_view bytes) final;
  void flushOutput() final;
  bool outputFailed() const final { return output_->failed(); }

 protected:
  // Opens the source for readBytes, the one open before given up.
  virtual bool openBytes(std::string_view name) = 0;
  // Up to `size` bytes of the open source: 0 at its end, -1 when it fails.
  virtual std::ptrdiff_t readBytes(char* into, std::size_t size) = 0;

 private:
  static constexpr std::size_t bufferBytes = 65536;
  std::vector<char> input_ = std::vector<char>(bufferBytes);
  std::size_t inputStart_ = 0;
  std::size_t inputEnd_ = 0;
  bool atEnd_ = true;
  bool readFailed_ = false;
  std::unique_ptr<OutputBuffer> output_;
};

// The system's own streams; null where the host has no batch (the web page).
std::unique_ptr<BatchStreams> openBatchStreams();

}  // namespace daycount::platform
