// The batch check, shared by the batch fuzz target and its corpus test: many
// dates at once on the in-memory streams, its standard input arbitrary bytes.
// checkBatch returns an empty text when every rule held, else the first rule
// broken.
//
// The first byte chooses the settings, the rest is standard input:
//   bit 0  the environment entry "87=N" (the software arithmetic)
//   bit 1  standard output is a terminal
//
// The rules: the exit status is 1 when a row has an error and 0 otherwise;
// the output is the header and then one row of twelve RFC 4180 fields for
// every line that holds something other than blanks and is no "#" line, in
// order; a row without error has every other field filled, and one with an
// error has its six result fields empty; on a terminal no byte of the
// output is a control code or outside printable ASCII, line ends aside; and
// every request gives the row it gives when it is the only one, whatever
// came before it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/batchConversion.h"
#include "app/batchRequests.h"
#include "platform/memoryBatchStreams.h"

namespace daycount::fuzzing {

namespace batch {

struct Run {
  int status = -1;
  std::string output;
};

inline Run convert(std::string input, bool software, bool terminal) {
  platform::MemoryBatchStreams streams;
  streams.addSource("-", std::move(input));
  streams.setOutputIsTerminal(terminal);
  platform::MachineAnswers answers;
  answers.coprocessorInstalled = true;
  Run run;
  run.status = runBatch({}, streams, answers, {software ? "87=N" : "87=Y"});
  run.output = streams.output();
  return run;
}

// The fields of one RFC 4180 record at `position`, moved past its line end;
// false when the text is no such record.
inline bool readRecord(const std::string& text, std::size_t& position,
                       std::vector<std::string>& fields) {
  fields.assign(1, "");
  bool quoted = false;
  for (; position < text.size(); ++position) {
    const char c = text[position];
    if (quoted) {
      if (c != '"') {
        fields.back() += c;
      } else if (position + 1 < text.size() && text[position + 1] == '"') {
        fields.back() += '"';
        ++position;
      } else {
        quoted = false;
      }
    } else if (c == '"' && (text[position - 1] == ',' || text[position - 1] == '\n')) {
      quoted = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else if (c == '\n') {
      ++position;
      return true;
    } else if (c == '"' || c == '\r') {
      return false;  // a quote or a line end outside quotes
    } else {
      fields.back() += c;
    }
  }
  return false;  // no line end
}

// The lines of the input that hold a request or a malformed one.
inline std::vector<std::string> requestLines(std::string_view input) {
  std::vector<std::string> lines;
  while (!input.empty()) {
    const std::size_t end = input.find('\n');
    std::string line(input.substr(0, end));
    input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
    if (end != std::string_view::npos && !line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t first = line.find_first_not_of(" \t");
    if (first != std::string::npos && line[first] != '#') lines.push_back(line);
  }
  return lines;
}

}  // namespace batch

inline std::string checkBatch(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return {};
  const bool software = (data[0] & 1) != 0;
  const bool terminal = (data[0] & 2) != 0;
  const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
  const batch::Run run = batch::convert(input, software, terminal);
  if (run.output.rfind(batchHeader, 0) != 0) return "the output does not begin with the header";
  if (terminal) {
    for (const char c : run.output) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte != '\n' && (byte < 0x20 || byte > 0x7E)) return "a control code on the terminal";
    }
  }
  const std::vector<std::string> lines = batch::requestLines(input);
  std::size_t position = batchHeader.size();
  std::vector<std::string> fields;
  bool anyError = false;
  for (const std::string& line : lines) {
    const std::size_t rowStart = position;
    if (!batch::readRecord(run.output, position, fields)) return "a row is no CSV record";
    if (fields.size() != 12) return "a row without twelve fields";
    const bool failed = !fields[11].empty();
    anyError = anyError || failed;
    for (std::size_t i = 0; i < 11; ++i) {
      const bool result = i >= 5;
      if (failed && result && !fields[i].empty()) return "a failed row with a result";
      if (!failed && fields[i].empty()) return "a converted row with an empty field";
    }
    // The row the request gives alone.
    const batch::Run alone = batch::convert(line, software, terminal);
    if (alone.output.substr(batchHeader.size()) !=
        run.output.substr(rowStart, position - rowStart)) {
      return "a request's row depends on the requests before it";
    }
  }
  if (position != run.output.size()) return "more rows than requests";
  if (run.status != (anyError ? batchRowFailed : batchAllConverted)) {
    return "the exit status does not tell whether a row failed";
  }
  return {};
}

}  // namespace daycount::fuzzing
