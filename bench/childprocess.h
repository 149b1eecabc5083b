#pragma once

// Processes the benchmarks start: the development server as its own process
// (so that what a benchmark measures in its own process is the client's
// share alone) and the real client for the start-up timings.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qvbench {

// CLOCK_MONOTONIC in nanoseconds: the same clock in every process.
std::int64_t monotonicNs();

// A loopback TCP port that was free a moment ago.
std::uint16_t freePort();

// True once something accepts connections on 127.0.0.1:port.
bool waitForPort(std::uint16_t port, int timeoutMs);

class ChildProcess
{
public:
    // Starts program with args; env entries are added to (or replace) the
    // environment. Its stdout is kept for readLine() when captureOutput.
    ChildProcess(const std::string &program,
                 const std::vector<std::string> &args,
                 const std::map<std::string, std::string> &env = {},
                 bool captureOutput = false);
    ~ChildProcess(); // stops it (SIGTERM, then SIGKILL) if still running
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    // One line of stdout without its newline; false at its end or after
    // timeoutMs.
    bool readLine(std::string &line, int timeoutMs);
    // Waits for the exit; the exit code, or -1 after timeoutMs (then killed).
    int wait(int timeoutMs);
    void stop();

private:
    int m_pid = -1;
    int m_out = -1;
    std::string m_buffer;
};

// The machine's peak resident size of this process and the current one, in
// MB (/proc/self/status VmHWM and VmRSS).
double peakResidentMB();
double residentMB();
// Starts the peak over from the current size (/proc/self/clear_refs, 5).
bool resetPeakResident();

} // namespace qvbench
