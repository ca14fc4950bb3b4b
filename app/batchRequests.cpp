/*
 * Cuts a request line into fields and writes fields back out as CSV. Fields are views into the
 * caller's line, not copies, so they hold only while that line stays unchanged. Splitting and
 * taking the rest of a line trim it the same way, which lets a field's address be turned back into
 * its position.
 */
#include "app/batchRequests.h"

#include "app/printableText.h"

namespace daycount {

namespace {

constexpr bool isBlank(char c) { return c == ' ' || c == '\t'; }
constexpr bool endsField(char c) { return isBlank(c) || c == ','; }

std::string_view trimmed(std::string_view line) {
  std::size_t begin = 0;
  std::size_t end = line.size();
  while (begin < end && isBlank(line[begin])) ++begin;
  while (end > begin && isBlank(line[end - 1])) --end;
  return line.substr(begin, end - begin);
}

}  // namespace

bool splitRequest(std::string_view line, std::vector<std::string_view>& fields) {
  fields.clear();
  const std::string_view text = trimmed(line);
  if (text.empty() || text.front() == '#') return false;
  std::size_t position = 0;
  // A comma just passed always opens another field, so "G,29," gives "G", "29" and an empty third
  // field.
  for (;;) {
    const std::size_t start = position;
    while (position < text.size() && !endsField(text[position])) ++position;
    fields.push_back(text.substr(start, position - start));
    if (position == text.size()) return true;
    while (position < text.size() && isBlank(text[position])) ++position;
    if (position < text.size() && text[position] == ',') {
      ++position;
      while (position < text.size() && isBlank(text[position])) ++position;
    }
  }
}

std::string_view restOfRequest(std::string_view line, std::string_view field) {
  const std::string_view text = trimmed(line);
  // The field must be a view that splitRequest made from this same line; the subtraction means
  // nothing for a copy.
  const auto start = static_cast<std::size_t>(field.data() - text.data());
  return text.substr(start);
}

void appendCsvField(std::string& row, std::string_view field, bool terminal) {
  const auto put = [&](std::string_view part) {
    if (terminal) {
      appendPrintable(row, part);
    } else {
      row.append(part);
    }
  };
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
    put(field);
    return;
  }
  row += '"';
  for (std::size_t start = 0;;) {
    const std::size_t quote = field.find('"', start);
    // After the last quote the count is npos - start, which substr cuts to the field's end: a"b
    // goes out as "a""b".
    put(field.substr(start, quote - start));
    if (quote == std::string_view::npos) break;
    row += "\"\"";
    start = quote + 1;
  }
  row += '"';
}

}  // namespace daycount
