// Test entry point: a run that selects no test fails, so a filter or build mistake cannot pass, and
// so does one in which a test left a shared setting (the proxy, the channel code) changed for the
// programs after it
// (checked in the programs that alone may change them, which ctest runs one at a time).
#include "shared_settings_guard.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    SharedSettingsGuard* guard = nullptr;
    if (std::getenv("QUARROW_GUARD_SHARED_SETTINGS")) {
        guard = new SharedSettingsGuard;  // the listener list owns it
        testing::UnitTest::GetInstance()->listeners().Append(guard);
    }
    int result = RUN_ALL_TESTS();
    if (guard && guard->Disturbed())
        return 1;
    if (testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
        std::fprintf(stderr, "no test ran\n");
        return 1;
    }
    return result;
}
