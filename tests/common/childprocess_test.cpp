// The child processes the fixture and the benchmarks start: what is captured
// of their output, their environment, their exit and their stopping.
#include "childprocess.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>

using qvchild::ChildProcess;

namespace {

constexpr int kBoundMs = 30000; // a bound for a loaded machine, never a wait

} // namespace

TEST(ChildProcess, ReadsStdoutLineByLineWithoutStderr)
{
    ChildProcess p("/bin/sh",
                   {"-c", "echo one; echo noise >&2; printf 'two\\nthree'; exit 3"},
                   {},
                   ChildProcess::Capture::Stdout);
    std::string line;
    ASSERT_TRUE(p.readLine(line, kBoundMs));
    EXPECT_EQ(line, "one");
    ASSERT_TRUE(p.readLine(line, kBoundMs));
    EXPECT_EQ(line, "two");
    // An unfinished last line is no line.
    EXPECT_FALSE(p.readLine(line, kBoundMs));
    EXPECT_EQ(p.wait(kBoundMs), 3);
    EXPECT_EQ(p.output(), "one\ntwo\nthree");
}

TEST(ChildProcess, KeepsStdoutAndStderrAsOneText)
{
    ChildProcess p("/bin/sh",
                   {"-c", "echo out; echo err >&2; echo \"$QV_CHILD_WORD\""},
                   {{"QV_CHILD_WORD", "mine"}},
                   ChildProcess::Capture::StdoutAndStderr);
    EXPECT_EQ(p.wait(kBoundMs), 0);
    EXPECT_EQ(p.output(), "out\nerr\nmine\n");
}

TEST(ChildProcess, StopAndKillEndARunningChild)
{
    for (const bool hard : {false, true}) {
        ChildProcess p("/bin/sh", {"-c", "exec sleep 600"});
        EXPECT_TRUE(p.running());
        EXPECT_GT(p.pid(), 0);
        hard ? p.kill() : p.stop();
        EXPECT_FALSE(p.running()) << "hard " << hard;
        EXPECT_EQ(p.exitCode(), -1) << "ended by a signal";
    }
}

TEST(ChildProcess, AProgramThatIsNotThereDoesNotStart)
{
    EXPECT_THROW(ChildProcess("/nonexistent/program", {}), std::runtime_error);
}

TEST(ChildProcess, AFreePortTakesNoConnection)
{
    EXPECT_FALSE(qvchild::waitForPort(qvchild::freePort(), 0));
}
