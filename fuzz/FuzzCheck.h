/*
 * Defines the check the fuzz targets use as their oracle.
 */
#pragma once
// An oracle that fails stops the fuzzer with the input that broke it.
#include <cstdio>
#include <cstdlib>

// Prints the file, the line and the condition's text to standard error, then aborts; the do-while
// wrapper lets the macro stand as one statement inside an unbraced if-else.
#define FUZZ_CHECK(condition)                                                                                \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            std::fprintf(stderr, "%s:%d: oracle failed: %s\n", __FILE__, __LINE__, #condition);              \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (false)
