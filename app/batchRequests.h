// The lines of many dates at once: a request's fields, and the CSV that
// carries them and the results.
//
// A request is one line: calendar, day, month, year and era, separated by
// blanks or tabs with at most one comma among them (so "G,29,2,1600,BC" and
// "G 29 2 1600 BC" are alike, and "G,,2" has an empty second field). Blanks
// at either end of the line belong to no field. A line that is empty, blank,
// or whose first byte that is no blank is "#", holds no request.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace daycount {

inline constexpr std::size_t requestFields = 5;

// The fields of the line, as views into it; false for a line that holds no
// request.
bool splitRequest(std::string_view line, std::vector<std::string_view>& fields);

// The rest of the line from the field on (its fifth field and those behind
// it, when it has too many), up to the end of its last field.
std::string_view restOfRequest(std::string_view line, std::string_view field);

inline constexpr std::string_view batchHeader =
    "calendar,day,month,year,era,other_calendar,other_day,other_month,other_year,other_era,"
    "julian_day,error\n";

// One field of a CSV row, quoted (with its quotes doubled) when it holds a
// comma, a double quote or a line end. For a terminal (`terminal`) every byte
// outside printable ASCII is written as \xHH, so that no byte of the field
// acts there as a control code; otherwise the bytes stay as they were read.
void appendCsvField(std::string& row, std::string_view field, bool terminal);

}  // namespace daycount
