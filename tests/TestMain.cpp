#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

// Each test process runs with HOME in a fresh temporary folder, so no test can
// read or write a real user's settings, presets or plug-in folders.
int main (int argc, char** argv)
{
    std::string pattern = "/tmp/tavro-test-home-XXXXXX";
    if (const char* tmp = std::getenv ("TMPDIR"))
        pattern = std::string (tmp) + "/tavro-test-home-XXXXXX";

    if (char* dir = mkdtemp (pattern.data()))
        setenv ("HOME", dir, 1);
    else
        std::perror ("mkdtemp");

    testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
