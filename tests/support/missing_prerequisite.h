// A test whose tool or input this machine lacks (a signing tool, a locale): skipped with one line
// on a developer's machine, failed with the same line in continuous integration (CI=true), so that
// coverage cannot vanish there while the suite stays green.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

inline bool InContinuousIntegration()
{
    const char* ci = std::getenv("CI");
    return ci && std::strcmp(ci, "true") == 0;
}

// Ends the running test: a failure in continuous integration, a skip elsewhere.
#define MISSING_PREREQUISITE(line)               \
    do {                                         \
        if (InContinuousIntegration())           \
            FAIL() << (line) << " (CI=true)";    \
        else                                     \
            GTEST_SKIP() << (line);              \
    } while (0)
