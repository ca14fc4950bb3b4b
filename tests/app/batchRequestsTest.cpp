#include "app/batchRequests.h"

#include <gtest/gtest.h>

namespace daycount {
namespace {

TEST(BatchRequests, SplitsFieldsAtBlanksTabsAndOneComma) {
  struct Case {
    std::string_view line;
    bool request;
    std::vector<std::string_view> fields;
  };
  const Case cases[] = {
      {"J 1 1 2000 AD", true, {"J", "1", "1", "2000", "AD"}},
      {"G,29,2,1600,BC", true, {"G", "29", "2", "1600", "BC"}},
      {"  J\t1 ,\t1,  2000 \tAD  ", true, {"J", "1", "1", "2000", "AD"}},
      // A second comma ends an empty field; a comma at the end starts one.
      {"G,,2,1600,BC", true, {"G", "", "2", "1600", "BC"}},
      {"J 1 1 2000 AD,", true, {"J", "1", "1", "2000", "AD", ""}},
      {",J", true, {"", "J"}},
      // Everything else is the field's own, as read.
      {"\"J\" 1.5 &H1F 1E3 a\"d", true, {"\"J\"", "1.5", "&H1F", "1E3", "a\"d"}},
      {"J 1\r1", true, {"J", "1\r1"}},
      {"", false, {}},
      {" \t ", false, {}},
      {"# J 1 1 2000 AD", false, {}},
      {"   #", false, {}},
      {"J # 1", true, {"J", "#", "1"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string_view> fields = {"left over"};
    EXPECT_EQ(splitRequest(c.line, fields), c.request) << c.line;
    EXPECT_EQ(fields, c.fields) << c.line;
  }
}

TEST(BatchRequests, RestOfLineKeepsTheFieldsBehindTheFifth) {
  const std::string_view line = " J 1 1 2000 AD extra, more \t";
  std::vector<std::string_view> fields;
  ASSERT_TRUE(splitRequest(line, fields));
  ASSERT_EQ(fields.size(), 7u);
  EXPECT_EQ(restOfRequest(line, fields[4]), "AD extra, more");
  EXPECT_EQ(restOfRequest(line, fields[6]), "more");
}

// Quoted as RFC 4180 asks where a field holds a comma, a quote or a line end;
// on a terminal no byte of a field arrives as a control code.
TEST(BatchRequests, CsvFieldsAreQuotedAndSafeOnATerminal) {
  struct Case {
    std::string_view field;
    bool terminal;
    std::string written;
  };
  const Case cases[] = {
      {"J", false, "J"},
      {"", false, ""},
      {"line has 4 fields, needs 5", false, "\"line has 4 fields, needs 5\""},
      {"a\"d", false, "\"a\"\"d\""},
      {"\"", false, "\"\"\"\""},
      {"1\r1", false, "\"1\r1\""},
      {"1\n", false, "\"1\n\""},
      // Kept as read for a script: any byte, controls included.
      {"\x1b[2J\x07\x7f\xc3\xa9", false, "\x1b[2J\x07\x7f\xc3\xa9"},
      {"\x1b[2J\x07\x7f\xc3\xa9", true, "\\x1B[2J\\x07\\x7F\\xC3\\xA9"},
      {std::string_view("a\0b", 3), true, "a\\x00b"},
      {"\"\x1b\"\r", true, "\"\"\"\\x1B\"\"\\x0D\""},
      {"&H1F", true, "&H1F"},
  };
  for (const Case& c : cases) {
    std::string row = "x,";
    appendCsvField(row, c.field, c.terminal);
    EXPECT_EQ(row, "x," + c.written) << c.field;
  }
}

}  // namespace
}  // namespace daycount
