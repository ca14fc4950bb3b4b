# The program is linked with link-time optimisation: a conversion is mostly
# short calls between the string store, the console, the PC model and the
# arithmetic unit, each in its own file, and the optimiser can only inline
# those where it sees them all together. The library's objects carry their
# ordinary code too (fat objects), so the test and benchmark executables link
# from them without running the optimiser once each.
#
# Only for GCC Release builds; the sanitizer and fuzz builds stay as they are.
if(CMAKE_BUILD_TYPE STREQUAL "Release" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU"
   AND NOT DAYCOUNT_SANITIZE AND NOT DAYCOUNT_FUZZ)
  include(CheckIPOSupported)
  check_ipo_supported(RESULT DAYCOUNT_LTO_SUPPORTED LANGUAGES CXX)
  if(DAYCOUNT_LTO_SUPPORTED)
    target_compile_options(daycount_core PRIVATE -flto=auto -ffat-lto-objects)
    # One partition: the optimiser sees the whole program at once. Floating
    # point stays exact in the code made at link time as well.
    target_link_options(daycount PRIVATE -flto=auto -flto-partition=one -ffp-contract=off)
  endif()
endif()
