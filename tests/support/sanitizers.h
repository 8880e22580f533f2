// Whether this test program was linked with AddressSanitizer. The test files are compiled once for
// the plain and the sanitized program, so this is asked at run time.
#pragma once

extern "C" void __asan_init() __attribute__((weak));

namespace pinwall::test {

inline bool UnderAddressSanitizer() { return __asan_init != nullptr; }

}  // namespace pinwall::test
