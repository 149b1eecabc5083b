#pragma once

// Processes the tests and the benchmarks start on their own: the development
// server and the real client. Started with a plain posix_spawn, not QProcess:
// Qt starts children with a clone that shares our memory until exec, which
// corrupts ThreadSanitizer's state of the calling thread (its later locks go
// unseen).

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qvchild {

// A loopback TCP port nothing listens on: bound, then released.
std::uint16_t freePort();

// True once something accepts connections on 127.0.0.1:port.
bool waitForPort(std::uint16_t port, int timeoutMs);

class ChildProcess
{
public:
    // What of the child's output is kept; the rest goes to /dev/null.
    enum class Capture {
        Nothing,
        Stdout,          // stderr would only garble a benchmark's table
        StdoutAndStderr, // one text, as the child wrote it
    };

    // Starts program with args; env entries are added to (or replace) the
    // environment. Throws std::runtime_error when it cannot be started.
    ChildProcess(const std::string &program,
                 const std::vector<std::string> &args,
                 const std::map<std::string, std::string> &env = {},
                 Capture capture = Capture::Nothing);
    ~ChildProcess(); // stops it if still running
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    std::int64_t pid() const { return m_pid; }
    bool running() const;
    // Reaps the child if it has ended; waits up to timeoutMs for that.
    bool waitForExit(int timeoutMs) const;
    // -1 while running or when ended by a signal.
    int exitCode() const;
    // Waits for the exit; the exit code, or -1 after timeoutMs (then stopped).
    int wait(int timeoutMs);

    void kill(); // SIGKILL: drops every connection at once
    void stop(); // SIGTERM, and SIGKILL when it has not ended after 60 s

    // The next line of the captured output without its newline; false at its
    // end or after timeoutMs.
    bool readLine(std::string &line, int timeoutMs);
    // All the child has written so far; once it has ended, all it wrote.
    std::string output();

private:
    void drain();
    // Appends what the pipe holds now, without waiting; m_mutex held.
    void readAvailable();

    int m_pid = -1;
    mutable bool m_exited = false;
    mutable int m_status = 0;
    // Drains the captured output as the child writes it, so that a chatty
    // child never blocks on a full pipe. Readers of the output read the pipe
    // themselves as well: what the child wrote before they ask is there,
    // however late this thread runs.
    std::thread m_reader;
    std::atomic<bool> m_quit{false};
    std::mutex m_mutex;
    std::condition_variable m_more;
    int m_fd = -1; // the pipe's read end, non-blocking
    std::string m_output;
    std::size_t m_lineStart = 0; // where readLine() goes on
    bool m_ended = false;        // the pipe is at its end
};

} // namespace qvchild
