// Test entry point: a run that selects no test fails, so a filter or build mistake cannot pass, and
// so does one in which a test left the user's proxy settings changed for the programs after it.
#include "proxy_settings_guard.h"

#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    auto* guard = new ProxySettingsGuard;  // the listener list owns it
    testing::UnitTest::GetInstance()->listeners().Append(guard);
    int result = RUN_ALL_TESTS();
    if (guard->Disturbed())
        return 1;
    if (testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
        std::fprintf(stderr, "no test ran\n");
        return 1;
    }
    return result;
}
