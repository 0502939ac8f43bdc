#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <system_error>
#include <unistd.h>

namespace
{
// The HOME this process made, and the process that made it. Set once in main
// before anything else runs.
std::string temporaryHome;
pid_t homeOwner = 0;

// Registered with atexit before the tests begin, so it runs after the
// destructors of every static object they brought to life (gtest's own, the
// function-local ones in our code): nothing of theirs writes there afterwards.
void removeTemporaryHome()
{
    // A child forked by a test shares the folder with its parent: leave it.
    if (temporaryHome.empty() || getpid() != homeOwner)
        return;
    std::error_code error;
    std::filesystem::remove_all (temporaryHome, error);
    if (error)
        std::fprintf (stderr, "could not remove %s: %s\n", temporaryHome.c_str(), error.message().c_str());
}
} // namespace

// Each test process runs with HOME in a fresh temporary folder, so no test can
// read or write a real user's settings, presets or plug-in folders. The folder
// goes when the process ends normally (after the tests, or after only listing
// them, as test discovery does).
int main (int argc, char** argv)
{
    std::string pattern = "/tmp/tavro-test-home-XXXXXX";
    if (const char* tmp = std::getenv ("TMPDIR"))
        pattern = std::string (tmp) + "/tavro-test-home-XXXXXX";

    if (char* dir = mkdtemp (pattern.data()))
    {
        setenv ("HOME", dir, 1);
        temporaryHome = dir;
        homeOwner = getpid();
        std::atexit (removeTemporaryHome);
    }
    else
    {
        std::perror ("mkdtemp");
    }

    testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
