// std::bit_cast for a standard library that does not have it yet (the libc++
// of Debian's emscripten 3.1.6). Force-included into every source of the web
// build by cmake/web.cmake; the compiler's own builtin does the work, so the
// function is what C++20 defines (constexpr, same size, trivially copyable).
#pragma once

#ifdef __cplusplus
#include <bit>
#include <type_traits>

#ifndef __cpp_lib_bit_cast
namespace std {
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
  static_assert(
      sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> && is_trivially_copyable_v<From>,
      "std::bit_cast copies the bits of one trivially copyable object to another its size");
  return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif
#endif
