// The program's 33 constant texts, in table order, and the StringConstantTable
// built from them at compile time: each entry a 16-bit length (low byte first)
// and its bytes, named by the byte position of its length field.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/contactSettings.h"

namespace daycount {

namespace detail {

inline constexpr std::string_view closingLead = "Please send any suggestions to: ";

// A text builder that works at compile time. chars[0] to chars[size - 1] hold the text, without a
// closing zero. The room is 256 characters: running past it while a constexpr value is being built
// is no constant expression, so the build stops.
struct ClosingLine {
  std::array<char, 256> chars{};
  std::size_t size = 0;
  constexpr void append(std::string_view text) {
    for (const char c : text) chars[size++] = c;
  }
  // The view points into this object and is usable only while the object lives; constantTexts may
  // keep one because closingLine has static storage.
  constexpr std::string_view view() const { return {chars.data(), size}; }
};

inline constexpr ClosingLine closingLine = [] {
  ClosingLine line;
  line.append(closingLead);
  line.append(contactAddress);
  line.append(" (");
  line.append(contactName);
  line.append(")");
  return line;
}();

}  // namespace detail

// The order is a contract: the names in Text pick their entries by ordinal, so inserting or moving
// a text means changing those ordinals too. A new length for a text needs no such change, since
// textPosition works the later positions out again.
inline constexpr std::array<std::string_view, 33> constantTexts = {
    "THE DAYCOUNT-MASTER (version 1.1)",
    "This program allows you to convert a Julian date into a Gregorian",
    "date, or the reverse.",
    "Do you want to enter a Julian date or a Gregorian date? Type J or G: ",
    "J",
    "j",
    "G",
    "g",
    "Error! Retry please: ",
    "Day of the month (number, 1 to 31): ",
    "Month (number, 1 to 12): ",
    "Year AD or BC (number, 1 to 4800): ",
    "Indicate whether this is BC or AD (enter AD or BC): ",
    "AD",
    "ad",
    "BC",
    "bc",
    "Error! Retry: ",
    "Gregorian",
    "Julian",
    "************************************************",
    " (d/m/y)   ",
    "-",
    " ",
    " is",
    " (d/m/y) ",
    "(Julian Day number is ",
    ")",
    "Do you want to input another date? (Y/N)",
    "Y",
    "y",
    "Goodbye!",
    detail::closingLine.view(),
};

// The position of text `number` (from 1, as the texts are counted).
constexpr std::uint16_t textPosition(std::size_t number) {
  // Adds 2 length bytes and the characters of each text before the wanted one: text 1 is at 0,
  // text 2 at 2 + 33 = 35, text 3 at 35 + 2 + 65 = 102. Positions are 16 bits wide, so the table
  // has to stay within 65535 bytes.
  std::size_t position = 0;
  for (std::size_t i = 0; i + 1 < number; ++i) position += 2 + constantTexts[i].size();
  return static_cast<std::uint16_t>(position);
}

// Asking for one past the last text adds up all 33 entries, which is the table's size. The size
// also goes into daycountAreaSizes, from which the memory map asserted in app/daycountProgram.h is
// worked out.
inline constexpr std::size_t constantTableBytes = textPosition(constantTexts.size() + 1);

inline constexpr std::array<std::uint8_t, constantTableBytes> stringConstantTable = [] {
  std::array<std::uint8_t, constantTableBytes> table{};
  std::size_t at = 0;
  for (const std::string_view text : constantTexts) {
    // The title's 33 characters give the bytes 0x21 and 0x00. The index moves just as textPosition
    // counts, by 2 and then by the length, so the positions in Text land on length fields.
    table[at++] = static_cast<std::uint8_t>(text.size() & 0xFF);
    table[at++] = static_cast<std::uint8_t>(text.size() >> 8);
    for (const char c : text) table[at++] = static_cast<std::uint8_t>(c);
  }
  return table;
}();

// The texts by name: each is the position of its entry.
namespace Text {
inline constexpr std::uint16_t title = textPosition(1);
inline constexpr std::uint16_t introductionFirst = textPosition(2);
inline constexpr std::uint16_t introductionSecond = textPosition(3);
inline constexpr std::uint16_t calendarQuestion = textPosition(4);
inline constexpr std::uint16_t upperJ = textPosition(5);
inline constexpr std::uint16_t lowerJ = textPosition(6);
inline constexpr std::uint16_t upperG = textPosition(7);
inline constexpr std::uint16_t lowerG = textPosition(8);
inline constexpr std::uint16_t retryPlease = textPosition(9);
inline constexpr std::uint16_t dayQuestion = textPosition(10);
inline constexpr std::uint16_t monthQuestion = textPosition(11);
inline constexpr std::uint16_t yearQuestion = textPosition(12);
inline constexpr std::uint16_t eraQuestion = textPosition(13);
inline constexpr std::uint16_t upperAD = textPosition(14);
inline constexpr std::uint16_t lowerAD = textPosition(15);
inline constexpr std::uint16_t upperBC = textPosition(16);
inline constexpr std::uint16_t lowerBC = textPosition(17);
inline constexpr std::uint16_t retry = textPosition(18);
inline constexpr std::uint16_t gregorian = textPosition(19);
inline constexpr std::uint16_t julian = textPosition(20);
inline constexpr std::uint16_t frame = textPosition(21);
inline constexpr std::uint16_t enteredDateLabel = textPosition(22);
inline constexpr std::uint16_t dash = textPosition(23);
inline constexpr std::uint16_t blank = textPosition(24);
inline constexpr std::uint16_t is = textPosition(25);
inline constexpr std::uint16_t convertedDateLabel = textPosition(26);
inline constexpr std::uint16_t dayNumberLead = textPosition(27);
inline constexpr std::uint16_t dayNumberEnd = textPosition(28);
inline constexpr std::uint16_t againQuestion = textPosition(29);
inline constexpr std::uint16_t upperY = textPosition(30);
inline constexpr std::uint16_t lowerY = textPosition(31);
inline constexpr std::uint16_t goodbye = textPosition(32);
// The position of the entry, as opposed to detail::closingLine, the buffer its characters come
// from.
inline constexpr std::uint16_t closingLine = textPosition(33);
}  // namespace Text

static_assert(Text::title == 0 && Text::introductionFirst == 35,
              "the table starts with the title, the second text right behind it");

}  // namespace daycount
