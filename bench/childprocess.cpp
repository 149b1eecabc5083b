/*
 * Starts and stops helper processes for the benchmarks, and reads this process's clock and memory.
 * freePort and waitForPort probe loopback TCP ports, so a caller can pick a port, start a server
 * child on it and wait until it accepts connections. ChildProcess spawns a program with a merged
 * environment. It can keep the program's stdout in a pipe, which readLine splits into lines
 * through m_buffer. wait and stop both reap the child and set m_pid to -1, so the destructor's
 * stop does nothing after a reap.
 */
#include "childprocess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <thread>

extern char **environ;

namespace qvbench {

std::int64_t monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

namespace {

sockaddr_in loopback(std::uint16_t port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

} // namespace

std::uint16_t freePort()
{
    // Binding to port 0 lets the kernel choose a port, which getsockname reads back; the socket is
    // closed before returning, so the port is only free, not reserved, until someone else binds
    // it.
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = loopback(0);
    socklen_t len = sizeof a;
    if (s < 0 || bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0
        || getsockname(s, reinterpret_cast<sockaddr *>(&a), &len) != 0) {
        if (s >= 0)
            close(s);
        throw std::runtime_error("no free loopback port");
    }
    close(s);
    return ntohs(a.sin_port);
}

bool waitForPort(std::uint16_t port, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Each attempt uses a new socket, closed whether or not connect succeeded; attempts repeat
        // every 50 ms, and a timeoutMs of 0 gives exactly one.
        const int s = socket(AF_INET, SOCK_STREAM, 0);
        const sockaddr_in a = loopback(port);
        const bool up = s >= 0 && connect(s, reinterpret_cast<const sockaddr *>(&a), sizeof a) == 0;
        if (s >= 0)
            close(s);
        if (up)
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

ChildProcess::ChildProcess(const std::string &program,
                           const std::vector<std::string> &args,
                           const std::map<std::string, std::string> &env,
                           bool captureOutput)
{
    std::vector<std::string> envText;
    // Inherited entries whose name is a key of env are dropped and the env pairs appended, so env
    // replaces rather than duplicates; an entry without '=' uses its whole text as the name.
    for (char **e = environ; *e; ++e) {
        const std::string entry(*e);
        const std::string name = entry.substr(0, entry.find('='));
        if (!env.count(name))
            envText.push_back(entry);
    }
    for (const auto &[name, value] : env)
        envText.push_back(name + "=" + value);
    // envp and argv point into envText and argText, which must stay alive and unchanged until
    // posix_spawn returns.
    std::vector<char *> envp;
    for (std::string &e : envText)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    std::vector<std::string> argText{program};
    argText.insert(argText.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &a : argText)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int pipeFds[2] = {-1, -1};
    if (captureOutput) {
        // O_CLOEXEC keeps both pipe ends out of the child except the duplicate placed on its
        // stdout, which does not carry the flag.
        if (pipe2(pipeFds, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    // Their warnings would only garble the benchmark's table.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (captureOutput) {
        // The parent drops its write end so that read reports end-of-file once the child's stdout
        // is closed.
        close(pipeFds[1]);
        m_out = pipeFds[0];
    }
    // posix_spawn returns its error code instead of setting errno, hence strerror(rc); the read
    // end is closed so a failed start leaves no descriptor open.
    if (rc != 0) {
        if (m_out >= 0)
            close(m_out);
        throw std::runtime_error("cannot start " + program + ": " + std::strerror(rc));
    }
    m_pid = pid;
}

ChildProcess::~ChildProcess()
{
    stop();
    if (m_out >= 0)
        close(m_out);
}

bool ChildProcess::readLine(std::string &line, int timeoutMs)
{
    // Lines already buffered are returned first, even with no time left; a last line without a
    // trailing newline stays in m_buffer and is never returned.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto nl = m_buffer.find('\n');
        if (nl != std::string::npos) {
            line = m_buffer.substr(0, nl);
            m_buffer.erase(0, nl + 1);
            return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (m_out < 0 || left.count() <= 0)
            return false;
        pollfd p{m_out, POLLIN, 0};
        // poll waits only for the time still left, so several chunks together cannot stretch the
        // call much past timeoutMs.
        if (poll(&p, 1, int(left.count())) <= 0)
            return false;
        char chunk[4096];
        const ssize_t n = read(m_out, chunk, sizeof chunk);
        if (n <= 0)
            return false;
        m_buffer.append(chunk, std::size_t(n));
    }
}

int ChildProcess::wait(int timeoutMs)
{
    if (m_pid < 0)
        return -1;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child runs, so the deadline is checked every 5 ms;
    // a child ended by a signal also yields -1.
    while (waitpid(m_pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= end) {
            stop();
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    m_pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void ChildProcess::stop()
{
    if (m_pid < 0)
        return;
    kill(m_pid, SIGTERM);
    int status = 0;
    // Up to 400 polls of 25 ms, about ten seconds, after SIGTERM before falling back to SIGKILL
    // and a blocking waitpid.
    for (int i = 0; i < 400 && waitpid(m_pid, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    if (waitpid(m_pid, &status, WNOHANG) == 0) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, &status, 0);
    }
    m_pid = -1;
}

namespace {

double statusMB(const char *key)
{
    // Tokens are whitespace-separated and the key includes its colon; after a mismatch the rest of
    // the line is skipped. "VmHWM: 204800 kB" gives 200.0, and -1 means the key was absent or the
    // file unreadable.
    std::ifstream in("/proc/self/status");
    std::string name;
    while (in >> name) {
        if (name == key) {
            double kb = 0;
            in >> kb;
            return kb / 1024.0;
        }
        in.ignore(1 << 16, '\n');
    }
    return -1;
}

} // namespace

double peakResidentMB()
{
    return statusMB("VmHWM:");
}

double residentMB()
{
    return statusMB("VmRSS:");
}

bool resetPeakResident()
{
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
    out.flush();
    return bool(out);
}

} // namespace qvbench
