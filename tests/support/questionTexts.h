// The program's questions as the user sees them, prompt and "? ", and the
// rows it writes before the first question and after the last, for the tests
// that read the screen or the transcript of the built program.
#pragma once

#include <string>
#include <vector>

namespace daycount::testing {

// The title and introduction, and the empty row that opens a conversion.
inline const std::vector<std::string> greetingRows = {
    "THE DAYCOUNT-MASTER (version 1.1)",
    "",
    "This program allows you to convert a Julian date into a Gregorian",
    "date, or the reverse.",
    "",
};

inline const std::vector<std::string> farewellRows = {
    "",
    "Goodbye!",
    "Please send any suggestions to: daycount@example.org (daycount maintainers)",
};

inline const std::string calendarQuestion =
    "Do you want to enter a Julian date or a Gregorian date? Type J or G: ? ";
inline const std::string dayQuestion = "Day of the month (number, 1 to 31): ? ";
inline const std::string monthQuestion = "Month (number, 1 to 12): ? ";
inline const std::string yearQuestion = "Year AD or BC (number, 1 to 4800): ? ";
inline const std::string eraQuestion = "Indicate whether this is BC or AD (enter AD or BC): ? ";
inline const std::string againQuestion = "Do you want to input another date? (Y/N)? ";

}  // namespace daycount::testing
