/*
 * The floor of daycount's job: reads the answers of a session of valid
 * conversions (whole-number day, month and year, a calendar and an era from
 * the accepted texts) and writes the same transcript as `daycount` in pipe
 * mode, with the plainest fast code: no screen, no line editor, no string
 * store, integer arithmetic. Only for measuring; it does not check answers.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Cuts the next line out of the buffer in place and moves the cursor past it. An empty line gives
   an empty string; NULL means the input is used up. */
static char *next_line(char **cursor, char *end) {
  char *line = *cursor;
  if (line >= end) return NULL;
  char *newline = memchr(line, '\n', (size_t)(end - line));
  /* The last line may lack its newline. The terminator then goes to *end, which main keeps inside
     the buffer. */
  if (newline == NULL) newline = end;
  *cursor = newline + 1;
  if (newline > line && newline[-1] == '\r') newline[-1] = '\0';
  *newline = '\0';
  return line;
}

/* C division truncates towards zero, so a negative inexact quotient is lowered by one: -1 / 4
   gives 0, and the result is -1. */
static long floor_div(long a, long b) {
  long q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

/* Years are counted from March, so that a leap day falls at the end; a is 1 for January and
   February, otherwise 0. 15 October 1582 gives yy 6382, mm 7, base 2331254 and the Gregorian
   number 2299161. */
static void day_numbers(long d, long m, long y, long *gregorian, long *julian) {
  long a = floor_div(14 - m, 12);
  long yy = 4800 + y - a;
  long mm = a * 12 + m - 3;
  long base = floor_div(mm * 153 + 2, 5) + d + 365 * yy + floor_div(yy, 4);
  *gregorian = base - floor_div(yy, 100) + floor_div(yy, 400) - 32045;
  *julian = base - 32083;
}

/* Undoes day_numbers. The Gregorian branch first takes off b whole centuries; the Julian one
   leaves b at 0. 2299161 as Gregorian gives b 63, c 30178, dd 82, e 228 and mo 7, hence 15 October
   1582. */
static void date_of(long jdn, int gregorian, long *d, long *m, long *y) {
  long b = 0, c;
  if (gregorian) {
    long a = jdn + 32044;
    b = floor_div(a * 4 + 3, 146097);
    c = a - floor_div(146097 * b, 4);
  } else {
    c = jdn + 32082;
  }
  long dd = floor_div(c * 4 + 3, 1461);
  long e = c - floor_div(dd * 1461, 4);
  long mo = floor_div(e * 5 + 2, 153);
  *d = e - floor_div(mo * 153 + 2, 5) + 1;
  *m = 3 + mo - floor_div(mo, 10) * 12;
  *y = 100 * b + dd - 4800 + floor_div(mo, 10);
}

int main(void) {
  size_t size = 0, capacity = 1 << 20;
  char *input = malloc(capacity);
  for (size_t n; (n = fread(input + size, 1, capacity - size, stdin)) > 0;) {
    size += n;
    /* Growing as soon as the buffer is full keeps fread from being asked for 0 bytes, which would
       end the loop early, and leaves a byte after the input for the last terminator. */
    if (size == capacity) input = realloc(input, capacity *= 2);
  }
  char *cursor = input, *end = input + size;
  static char out[1 << 16];
  /* This must come before the first output. The buffer is static because stdout still uses it when
     it is flushed after main returns. */
  setvbuf(stdout, out, _IOFBF, sizeof out);
  fputs("THE DAYCOUNT-MASTER (version 1.1)\n\n"
        "This program allows you to convert a Julian date into a Gregorian\n"
        "date, or the reverse.\n", stdout);
  for (;;) {
    char *calendar = next_line(&cursor, end), *day = next_line(&cursor, end),
         *month = next_line(&cursor, end), *year = next_line(&cursor, end),
         *era = next_line(&cursor, end), *again = next_line(&cursor, end);
    /* Once the input runs out, later calls give NULL too, so a sixth answer proves that the other
       five are there. */
    if (again == NULL) break;
    printf("\nDo you want to enter a Julian date or a Gregorian date? Type J or G: ? %s\n"
           "Day of the month (number, 1 to 31): ? %s\n"
           "Month (number, 1 to 12): ? %s\n"
           "Year AD or BC (number, 1 to 4800): ? %s\n"
           "Indicate whether this is BC or AD (enter AD or BC): ? %s\n\n\n",
           calendar, day, month, year, era);
    long d = atol(day), m = atol(month), y = atol(year);
    int bc = era[0] == 'B' || era[0] == 'b';
    int julian = calendar[0] == 'J' || calendar[0] == 'j';
    long gregorian_number, julian_number;
    /* Years BC become 1 - y, so 1 BC is year 0 and 2 BC is -1. */
    day_numbers(d, m, bc ? 1 - y : y, &gregorian_number, &julian_number);
    long number = julian ? julian_number : gregorian_number;
    long od, om, oy;
    /* The julian flag is passed as gregorian because the result is in the other calendar. */
    date_of(number, julian, &od, &om, &oy);
    long shown_year = bc ? 1 - oy : oy;
    const char *era_in = bc ? "BC" : "AD", *era_out = era_in;
    /* Zero means the conversion crossed into the other era: 1 January AD 1 Julian is 30 December 1
       BC Gregorian, where oy is 0. */
    if (shown_year == 0) {
      era_out = bc ? "AD" : "BC";
      shown_year = 1;
    }
    printf("************************************************\n"
           "%s (d/m/y)    %ld - %ld - %ld  %s is\n"
           "%s (d/m/y)  %ld - %ld - %ld  %s\n"
           "(Julian Day number is %c%ld )\n"
           "************************************************\n\n"
           "Do you want to input another date? (Y/N)? %s\n",
           julian ? "Julian" : "Gregorian", d, m, y, era_in, julian ? "Gregorian" : "Julian",
           od, om, shown_year, era_out, number < 0 ? '-' : ' ', labs(number), again);
    if (strcmp(again, "Y") != 0 && strcmp(again, "y") != 0) break;
  }
  fputs("\nGoodbye!\nPlease send any suggestions to: daycount@example.org (daycount maintainers)\n",
        stdout);
  return 0;
}
