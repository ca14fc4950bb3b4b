/*
 * Reads the arguments once from left to right into a CommandLine, and supplies the help text.
 * Order matters: --batch changes how the arguments after it are read, and a repeated option
 * replaces its earlier value. The first error ends the reading.
 */
#include "app/commandLine.h"

#include <charconv>

#include "app/printableText.h"

namespace daycount {

namespace {

// The whole text must be digits: "12k" stops short of the end, "-1" and an empty text have no
// digits to start with, and a number beyond 32 bits is an error, so each gives nullopt.
std::optional<std::uint32_t> wholeNumber(std::string_view text) {
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// Starts from a new CommandLine, so nothing read before the error reaches the caller.
CommandLine usageError(std::string message) {
  CommandLine line;
  line.action = CommandLine::Action::usageError;
  line.error = std::move(message);
  return line;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string_view>& arguments) {
  CommandLine line;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string_view option = arguments[i];
    // Before --batch a plain word is an unknown option; after it, the word is a source, and so is
    // "-". Once "--" has followed --batch, even "--mode" is taken as a file name.
    if (line.batch && (optionsEnded || option == "-" || !option.starts_with("-"))) {
      line.files.emplace_back(option);
      continue;
    }
    if (line.batch && option == "--") {
      optionsEnded = true;
      continue;
    }
    if (option == "--batch") {
      line.batch = true;
      continue;
    }
    std::optional<std::string_view> value;
    // "--mode=3" becomes option "--mode" and value "3". The tests for --batch came earlier on the
    // unsplit text, so "--batch=x" ends as an unknown option.
    if (const auto equals = option.find('='); equals != std::string_view::npos) {
      value = option.substr(equals + 1);
      option = option.substr(0, equals);
    }
    // Reading goes on after these, so a later mistake still gives a usage error, and the last of
    // the two options wins.
    if ((option == "--help" || option == "--version") && !value) {
      line.action = option == "--help" ? CommandLine::Action::help : CommandLine::Action::version;
      continue;
    }
    if (option != "--mode" && option != "--memory") {
      return usageError("unknown option " + quotedPrintable(arguments[i]));
    }
    if (!value) {
      if (i + 1 == arguments.size()) return usageError(std::string(option) + " needs a value");
      // The next argument is taken whatever it looks like: "--mode --help" fails on the value
      // "--help". Moving i on keeps it from being read again as an option.
      value = arguments[++i];
    }
    const std::optional<std::uint32_t> number = wholeNumber(*value);
    if (option == "--mode") {
      if (!number || !(*number <= 3 || *number == 7)) {
        return usageError("--mode takes 0, 1, 2, 3 or 7");
      }
      // The test above leaves at most 7, so the narrowing loses nothing.
      line.mode = static_cast<std::uint8_t>(*number);
    } else {
      if (!number || *number < 1 || *number > 1024) {
        return usageError("--memory takes a whole number of KiB from 1 to 1024");
      }
      line.memoryKib = *number;
    }
  }
  return line;
}

// The ranges for --mode and --memory are written out here, in the checks of parseCommandLine and
// in their error messages; change them together.
std::string helpText() {
  // Appended rather than concatenated with +, which GCC 12 under link-time
  // optimisation reports as a read past the usage line's end.
  std::string text(usageLine);
  text +=
      "\n\n"
      "THE DAYCOUNT-MASTER: converts a date between the Julian and the Gregorian\n"
      "calendars and shows its Julian Day number.\n\n"
      "  --mode N      display mode at start: 0 or 1 (40 x 25), 2, 3 or 7 (80 x 25)\n"
      "  --memory KIB  memory for the program, 1 to 1024 KiB (default 640)\n"
      "  --batch [FILE...]\n"
      "                many dates at once: one request a line (calendar, day, month,\n"
      "                year, era) from the files or standard input, one CSV row a\n"
      "                date on standard output; exit status 1 when a row has an error\n"
      "  --help        this text\n"
      "  --version     the version\n\n"
      "On a terminal the program draws its screen there: any height will do (the\n"
      "rows around the cursor are shown), 40 columns at least (80 for modes 2, 3\n"
      "and 7). The terminal's own keys, as stty sets them, keep their meaning:\n"
      "Ctrl+C and Ctrl+\\ end the program, Ctrl+Z suspends it. With standard input\n"
      "from a pipe or a file it reads the answers from it, one a line (the last one\n"
      "also without its line end), and writes a transcript of the screen to standard\n"
      "output. Environment: 87, CGASNOWCHK, HERC, VGA (Y or N).\n"
      "Exit status: 0; 1 when a --batch row has an error; 2 for a usage error, a\n"
      "terminal too narrow, or a --batch file or output that fails; 70 for an\n"
      "internal fault.\n";
  return text;
}

}  // namespace daycount
