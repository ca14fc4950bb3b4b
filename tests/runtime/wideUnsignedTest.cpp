// The portable 128-bit integers against known results (on every host) and
// against the compiler's own 128-bit type (where it has one): products whose
// carries cross the 32-bit halves and the words, quotients wider than 64
// bits, wrap-around of sums and differences, shifts across the word boundary.
#include "runtime/wideUnsigned.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

namespace daycount {
namespace {

// The common form in which results are compared: `PortableWide` and, further down, the compiler's
// own type are both turned into `Words`, so one equality and one printer serve every check. The
// high word comes first, so a braced pair reads in the order of a written hexadecimal number.
struct Words {
  std::uint64_t high;
  std::uint64_t low;
  bool operator==(const Words&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of `Words`.
// The low word is not padded with zeros: {1, 2} prints as 0x1:2, two separate words and not one
// run of digits. The stream belongs to the caller, hence the return to decimal at the end.
void PrintTo(const Words& w, std::ostream* out) {
  *out << std::hex << "0x" << w.high << ":" << w.low << std::dec;
}

Words wordsOf(PortableWide x) { return {x.high(), x.low()}; }
// The inverse of `wordsOf`, and the way in for operands of both the table and the random test.
PortableWide portable(Words w) { return PortableWide::ofWords(w.high, w.low); }

// Rows are filled by position, so the order of these fields must match the order of the pairs in
// the table below. Since each row is also divided, `b` must not be zero.
struct KnownResults {
  Words a, b, product, quotient, remainder, sum, difference;
};

// Worked out with arbitrary-precision integers, modulo 2^128. The last rows'
// quotient digits are first estimated too large (by 4 and 1), and the divisor
// of the very last needs shifting by 62 places.
constexpr KnownResults knownResults[] = {
    {{0x0000000000000000, 0x0000000000000000},
     {0x0000000000000000, 0x0000000000000001},
     {0x0000000000000000, 0x0000000000000000},
     {0x0000000000000000, 0x0000000000000000},
     {0x0000000000000000, 0x0000000000000000},
     {0x0000000000000000, 0x0000000000000001},
     {0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF}},
    {{0x0000000000000000, 0x0000000000000001},
     {0x0000000000000000, 0x0000000000000001},
     {0x0000000000000000, 0x0000000000000001},
     {0x0000000000000000, 0x0000000000000001},
     {0x0000000000000000, 0x0000000000000000},
     {0x0000000000000000, 0x0000000000000002},
     {0x0000000000000000, 0x0000000000000000}},
    {{0x0000000000000000, 0x0000000000000005},
     {0x0000000000000000, 0x0000000000000003},
     {0x0000000000000000, 0x000000000000000F},
     {0x0000000000000000, 0x0000000000000001},
     {0x0000000000000000, 0x0000000000000002},
     {0x0000000000000000, 0x0000000000000008},
     {0x0000000000000000, 0x0000000000000002}},
    {{0x0000000000000000, 0xFFFFFFFFFFFFFFFF},
     {0x0000000000000000, 0xFFFFFFFFFFFFFFFF},
     {0xFFFFFFFFFFFFFFFE, 0x0000000000000001},
     {0x0000000000000000, 0x0000000000000001},
     {0x0000000000000000, 0x0000000000000000},
     {0x0000000000000001, 0xFFFFFFFFFFFFFFFE},
     {0x0000000000000000, 0x0000000000000000}},
    {{0x0000000000000000, 0x8000000000000000},
     {0x0000000000000000, 0x8000000000000000},
     {0x4000000000000000, 0x0000000000000000},
     {0x0000000000000000, 0x0000000000000001},
     {0x0000000000000000, 0x0000000000000000},
     {0x0000000000000001, 0x0000000000000000},
     {0x0000000000000000, 0x0000000000000000}},
    {{0x0000000000000000, 0xFFFFFFFF00000001},
     {0x0000000000000000, 0xFFFFFFFF00000001},
     {0xFFFFFFFE00000002, 0xFFFFFFFE00000001},
     {0x0000000000000000, 0x0000000000000001},
     {0x0000000000000000, 0x0000000000000000},
     {0x0000000000000001, 0xFFFFFFFE00000002},
     {0x0000000000000000, 0x0000000000000000}},
    {{0x8000000000000001, 0x0000000000000000},
     {0x0000000000000000, 0xC000000000000000},
     {0xC000000000000000, 0x0000000000000000},
     {0x0000000000000000, 0xAAAAAAAAAAAAAAAC},
     {0x0000000000000000, 0x0000000000000000},
     {0x8000000000000001, 0xC000000000000000},
     {0x8000000000000000, 0x4000000000000000}},
    {{0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF},
     {0x0000000000000000, 0x0000000000000001},
     {0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF},
     {0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF},
     {0x0000000000000000, 0x0000000000000000},
     {0x0000000000000000, 0x0000000000000000},
     {0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFE}},
    {{0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF},
     {0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF},
     {0x0000000000000000, 0x0000000000000001},
     {0x0000000000000000, 0x0000000000000001},
     {0x0000000000000000, 0x0000000000000000},
     {0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFE},
     {0x0000000000000000, 0x0000000000000000}},
    {{0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF},
     {0x0000000000000001, 0x0000000000000000},
     {0xFFFFFFFFFFFFFFFF, 0x0000000000000000},
     {0x0000000000000000, 0xFFFFFFFFFFFFFFFF},
     {0x0000000000000000, 0xFFFFFFFFFFFFFFFF},
     {0x0000000000000000, 0xFFFFFFFFFFFFFFFF},
     {0xFFFFFFFFFFFFFFFE, 0xFFFFFFFFFFFFFFFF}},
    {{0x9E3779B97F4A7C15, 0xF39CC0605CEDC834},
     {0x0000000000000000, 0xB5026F5AA96619E9},
     {0xE9B8AA714E74E2CD, 0x66016EF7E5B04B54},
     {0x0000000000000000, 0xDFC3AC5C05A0912D},
     {0x0000000000000000, 0x358F197002AE413F},
     {0x9E3779B97F4A7C16, 0xA89F2FBB0653E21D},
     {0x9E3779B97F4A7C15, 0x3E9A5105B387AE4B}},
    {{0x0123456789ABCDEF, 0xFEDCBA9876543210},
     {0x0000000000000001, 0x0000000000000001},
     {0xFFFFFFFFFFFFFFFF, 0xFEDCBA9876543210},
     {0x0000000000000000, 0x0123456789ABCDEF},
     {0x0000000000000000, 0xFDB97530ECA86421},
     {0x0123456789ABCDF0, 0xFEDCBA9876543211},
     {0x0123456789ABCDEE, 0xFEDCBA987654320F}},
    {{0xFFFFFFFFFFFFFFFF, 0x0000000000000000},
     {0xFFFFFFFFFFFFFFFF, 0x0000000000000001},
     {0xFFFFFFFFFFFFFFFF, 0x0000000000000000},
     {0x0000000000000000, 0x0000000000000000},
     {0xFFFFFFFFFFFFFFFF, 0x0000000000000000},
     {0xFFFFFFFFFFFFFFFE, 0x0000000000000001},
     {0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF}},
    {{0x8000000000000000, 0x0000000000000000},
     {0x0000000000000000, 0x0000000000000003},
     {0x8000000000000000, 0x0000000000000000},
     {0x2AAAAAAAAAAAAAAA, 0xAAAAAAAAAAAAAAAA},
     {0x0000000000000000, 0x0000000000000002},
     {0x8000000000000000, 0x0000000000000003},
     {0x7FFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFD}},
    {{0x80000000FFFFFFFE, 0xFFFFFFFFFFFFFFFF},
     {0x0000000000000000, 0x80000000FFFFFFFF},
     {0xFFFFFFFE00000000, 0x7FFFFFFF00000001},
     {0x0000000000000000, 0xFFFFFFFFFFFFFFFF},
     {0x0000000000000000, 0x80000000FFFFFFFE},
     {0x80000000FFFFFFFF, 0x80000000FFFFFFFE},
     {0x80000000FFFFFFFE, 0x7FFFFFFF00000000}},
    {{0xFFFFFFFE00000001, 0x0000000000000000},
     {0x0000000000000000, 0xFFFFFFFF00000001},
     {0xFFFFFFFD00000001, 0x0000000000000000},
     {0x0000000000000000, 0xFFFFFFFEFFFFFFFF},
     {0x0000000000000000, 0x0000000000000001},
     {0xFFFFFFFE00000001, 0xFFFFFFFF00000001},
     {0xFFFFFFFE00000000, 0x00000000FFFFFFFF}},
    {{0x0000000000000002, 0xFFFFFFFFFFFFFFFF},
     {0x0000000000000000, 0x0000000000000003},
     {0x0000000000000008, 0xFFFFFFFFFFFFFFFD},
     {0x0000000000000000, 0xFFFFFFFFFFFFFFFF},
     {0x0000000000000000, 0x0000000000000002},
     {0x0000000000000003, 0x0000000000000002},
     {0x0000000000000002, 0xFFFFFFFFFFFFFFFC}},
};

TEST(PortableWide, ArithmeticGivesTheKnownResults) {
  for (const KnownResults& row : knownResults) {
    const PortableWide a = portable(row.a), b = portable(row.b);
    // The checks below are the same lines for every row; only this trace tells which operands
    // failed.
    SCOPED_TRACE(::testing::PrintToString(row.a) + " and " + ::testing::PrintToString(row.b));
    // For example (2^64 - 1) squared is 2^128 - 2^65 + 1, which gives the high word
    // 0xFFFFFFFFFFFFFFFE and the low word 1. Where the full product is wider than 128 bits, the
    // row holds its low 128 bits.
    EXPECT_EQ(wordsOf(a * b), row.product);
    EXPECT_EQ(wordsOf(a / b), row.quotient);
    EXPECT_EQ(wordsOf(a % b), row.remainder);
    EXPECT_EQ(wordsOf(a + b), row.sum);
    EXPECT_EQ(wordsOf(a - b), row.difference);
    // With a divisor other than zero, the quotient is 0 exactly when a < b, so the table needs no
    // column for the order. The row whose high words are both 0xFFFFFFFFFFFFFFFF can be decided by
    // the low words alone.
    EXPECT_EQ(a < b, (row.quotient == Words{0, 0}));
    // A difference modulo 2^128 is zero only for equal operands, even where the subtraction wraps.
    EXPECT_EQ(a == b, (row.difference == Words{0, 0}));
  }
}

// The value has bits 127, 64, 63 and 0 set, the two ends of both words, so a bit lost or misplaced
// at the boundary shows. Left by 1, bit 127 drops out and the others move to 65, 64 and 1: high
// word 3, low word 2.
TEST(PortableWide, ShiftsCrossTheWordBoundary) {
  const PortableWide value = PortableWide::ofWords(0x8000000000000001, 0x8000000000000001);
  const struct {
    int count;
    Words left, right;
  } shifts[] = {
      {0, {0x8000000000000001, 0x8000000000000001}, {0x8000000000000001, 0x8000000000000001}},
      {1, {0x0000000000000003, 0x0000000000000002}, {0x4000000000000000, 0xC000000000000000}},
      {63, {0xC000000000000000, 0x8000000000000000}, {0x0000000000000001, 0x0000000000000003}},
      {64, {0x8000000000000001, 0x0000000000000000}, {0x0000000000000000, 0x8000000000000001}},
      {65, {0x0000000000000002, 0x0000000000000000}, {0x0000000000000000, 0x4000000000000000}},
      {127, {0x8000000000000000, 0x0000000000000000}, {0x0000000000000000, 0x0000000000000001}},
  };
  // Counts 0 and 64 matter because C++ leaves the shift of a 64-bit word by 64 undefined, which a
  // shift put together from word shifts can run into. Counts stay within 0 to 127.
  for (const auto& shift : shifts) {
    SCOPED_TRACE(shift.count);
    EXPECT_EQ(wordsOf(value << shift.count), shift.left);
    // Zeros enter from above although bit 127 is set: right by 1, the high word becomes
    // 0x4000000000000000.
    EXPECT_EQ(wordsOf(value >> shift.count), shift.right);
  }
}

#if defined(__SIZEOF_INT128__)
// `__extension__` keeps GCC and Clang from warning, in pedantic builds, about a type that is not
// standard C++.
__extension__ typedef unsigned __int128 Native;

// The narrowing cast keeps the low 64 bits, so only the high word needs the shift.
Words wordsOf(Native x) {
  return {static_cast<std::uint64_t>(x >> 64), static_cast<std::uint64_t>(x)};
}

// Operands of every width from a fixed sequence, so that a failure repeats:
// each operand keeps a random number of its low bits.
TEST(PortableWide, AgreesWithTheCompilersType) {
  std::uint64_t state = 0x243F6A8885A308D3;
  // The state is captured by reference and moves on by a constant at each call; the mixing works
  // on the copy `z` and never feeds back into the state.
  const auto next = [&state] {  // splitmix64
    std::uint64_t z = (state += 0x9E3779B97F4A7C15);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
    return z ^ (z >> 31);
  };
  const auto operand = [&] {
    // The first word is widened before the shift, since shifting a 64-bit value by 64 would be
    // undefined.
    const Native full = (Native{next()} << 64) | next();
    // Gives 1 to 128. Widths drawn evenly make short operands common, whereas full random words
    // would almost never leave the high word zero.
    const int bits = static_cast<int>(next() % 128) + 1;
    // All 128 bits are a case apart because the mask would need a shift by 128, which is
    // undefined. For 65 bits the mask covers the low word and bit 64.
    return bits == 128 ? full : full & ((Native{1} << bits) - 1);
  };
  for (int i = 0; i < 20000; ++i) {
    const Native a = operand();
    // Setting bit 0 rules out a division by zero. It also makes each divisor here odd, so even
    // divisors are tested only by the table of known results.
    const Native b = operand() | 1;
    // Kept below 128, as the native shifts that serve as the reference are undefined from there
    // on.
    const int count = static_cast<int>(next() % 128);
    const PortableWide pa = portable(wordsOf(a)), pb = portable(wordsOf(b));
    SCOPED_TRACE(::testing::PrintToString(wordsOf(a)) + " and " +
                 ::testing::PrintToString(wordsOf(b)));
    // An assertion, unlike the expectations above, ends the test at the first mismatch, so one
    // fault does not repeat through thousands of rounds and the trace shows the pair that met it.
    ASSERT_EQ(wordsOf(pa * pb), wordsOf(a * b));
    ASSERT_EQ(wordsOf(pa / pb), wordsOf(a / b));
    ASSERT_EQ(wordsOf(pa % pb), wordsOf(a % b));
    ASSERT_EQ(wordsOf(pa + pb), wordsOf(a + b));
    ASSERT_EQ(wordsOf(pa - pb), wordsOf(a - b));
    ASSERT_EQ(wordsOf(pa << count), wordsOf(a << count));
    ASSERT_EQ(wordsOf(pa >> count), wordsOf(a >> count));
    ASSERT_EQ(pa < pb, a < b);
  }
}
#endif

}  // namespace
}  // namespace daycount
