/*
 * Starts child programs with posix_spawn, captures their stdout, and optionally stderr, through
 * one pipe, and reaps and stops them; two helpers find a free loopback port and wait for one to
 * accept connections. The pipe's read end is non-blocking. A reader thread polls it and, under
 * m_mutex, calls readAvailable, which appends to m_output and notifies m_more; readLine and output
 * call readAvailable themselves as well. The exit status comes from waitForExit polling waitpid
 * and is cached in mutable members, and running, exitCode, wait, kill and stop all build on it.
 * The destructor stops the child, then sets m_quit and joins the reader.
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
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

extern char **environ;

namespace qvchild {

namespace {

sockaddr_in loopback(std::uint16_t port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

using Clock = std::chrono::steady_clock;

Clock::time_point after(int timeoutMs)
{
    return Clock::now() + std::chrono::milliseconds(timeoutMs);
}

} // namespace

// Port 0 lets the kernel pick an unused port; getsockname reads which one it picked, and closing
// the socket releases it for the caller to hand to a server.
std::uint16_t freePort()
{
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
    const auto end = after(timeoutMs);
    // The deadline is checked only after an attempt, so a timeout of 0 still tries once; between
    // failed attempts the loop sleeps 50 ms.
    for (;;) {
        const int s = socket(AF_INET, SOCK_STREAM, 0);
        const sockaddr_in a = loopback(port);
        const bool up = s >= 0 && connect(s, reinterpret_cast<const sockaddr *>(&a), sizeof a) == 0;
        if (s >= 0)
            close(s);
        if (up)
            return true;
        if (Clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

ChildProcess::ChildProcess(const std::string &program,
                           const std::vector<std::string> &args,
                           const std::map<std::string, std::string> &env,
                           Capture capture)
{
    // Inherited entries whose name, the text before '=', is also in env are dropped, and then
    // every env entry is appended, so a given name replaces the inherited one instead of appearing
    // twice.
    std::vector<std::string> envText;
    for (char **e = environ; *e; ++e) {
        const std::string entry(*e);
        if (!env.count(entry.substr(0, entry.find('='))))
            envText.push_back(entry);
    }
    for (const auto &[name, value] : env)
        envText.push_back(name + "=" + value);
    // envp and argv point into the strings of envText and argText, which stay unchanged until
    // posix_spawn has returned; both arrays end with the null pointer exec expects.
    std::vector<char *> envp;
    for (std::string &e : envText)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    // The program path also serves as argv[0].
    std::vector<std::string> argText{program};
    argText.insert(argText.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &a : argText)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int fds[2] = {-1, -1};
    // O_CLOEXEC keeps both pipe ends out of the child; the dup2 actions give it a copy of the
    // write end as stdout, and as stderr if asked, without that flag.
    if (capture != Capture::Nothing && pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot start " + program + ": no pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (capture == Capture::Nothing)
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    else
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    if (capture == Capture::StdoutAndStderr)
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end is closed at once, because only then does reading reach
    // end of file once the child and its descendants have closed theirs.
    if (fds[1] >= 0)
        close(fds[1]);
    // posix_spawn returns the error number instead of setting errno, so rc is what goes to
    // strerror.
    if (rc != 0) {
        if (fds[0] >= 0)
            close(fds[0]);
        throw std::runtime_error("cannot start " + program + ": " + std::strerror(rc));
    }
    m_pid = pid;
    if (fds[0] >= 0) {
        // Only our end: the child's stdout stays blocking.
        fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
        m_fd = fds[0];
        // The reader starts only after m_fd is set, since drain polls it.
        m_reader = std::thread([this] { drain(); });
    } else {
        // With nothing captured there is no pipe and no reader, so the output counts as ended from
        // the start.
        m_ended = true;
    }
}

ChildProcess::~ChildProcess()
{
    stop();
    // Whatever still holds the pipe (a child of the child) is no reason to wait.
    m_quit = true;
    // drain checks m_quit after each poll of at most 100 ms, so this join returns soon after.
    if (m_reader.joinable())
        m_reader.join();
}

void ChildProcess::drain()
{
    std::unique_lock lock(m_mutex);
    while (!m_quit && !m_ended) {
        pollfd p{m_fd, POLLIN, 0};
        // The lock is dropped while polling so that readLine and output can read the pipe in the
        // meantime. Whatever poll reports, readAvailable then takes what is there.
        lock.unlock();
        poll(&p, 1, 100);
        lock.lock();
        readAvailable();
    }
    // Closing under the lock and setting m_fd to -1 tells readLine and output not to read the pipe
    // again, and the notify wakes a readLine that is waiting for more.
    close(m_fd);
    m_fd = -1;
    m_ended = true;
    m_more.notify_all();
}

void ChildProcess::readAvailable()
{
    char buffer[4096];
    // Reads in 4 KiB chunks until the pipe is empty for now (EAGAIN on the non-blocking end); a
    // read of 0 at end of file, or any other error, marks the output ended.
    while (!m_ended) {
        const ssize_t n = read(m_fd, buffer, sizeof buffer);
        if (n > 0) {
            m_output.append(buffer, std::size_t(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;
        } else {
            m_ended = true; // the child and every child of it have closed the pipe
        }
    }
    m_more.notify_all();
}

bool ChildProcess::waitForExit(int timeoutMs) const
{
    // The method is const, yet it reaps: the outcome is cached in the mutable m_exited and
    // m_status because waitpid reports a child only once. It polls with WNOHANG every 5 ms, so a
    // timeout of 0 checks once.
    if (m_pid <= 0 || m_exited)
        return true;
    const auto end = after(timeoutMs);
    for (;;) {
        int status = 0;
        const pid_t r = waitpid(m_pid, &status, WNOHANG);
        // A child that can no longer be found (ECHILD) also counts as exited, with status 0.
        if (r == m_pid || (r < 0 && errno == ECHILD)) {
            m_exited = true;
            m_status = status;
            return true;
        }
        if (Clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool ChildProcess::running() const
{
    // Through waitForExit(0) this also reaps a child that has ended.
    return m_pid > 0 && !waitForExit(0);
}

int ChildProcess::exitCode() const
{
    // -1 covers a child still running, one never started (m_pid not positive) and one ended by a
    // signal, where WIFEXITED is false.
    if (m_pid <= 0 || !waitForExit(0) || !WIFEXITED(m_status))
        return -1;
    return WEXITSTATUS(m_status);
}

int ChildProcess::wait(int timeoutMs)
{
    // After the timeout the child is stopped, which may itself take up to 60 s before SIGKILL
    // follows.
    if (!waitForExit(timeoutMs)) {
        stop();
        return -1;
    }
    return exitCode();
}

void ChildProcess::kill()
{
    if (running()) {
        ::kill(m_pid, SIGKILL);
        // Waits for the reap so that running() is false on return; SIGKILL cannot be caught, so
        // the 30 s only bounds a stalled system.
        waitForExit(30000);
    }
}

void ChildProcess::stop()
{
    if (running()) {
        ::kill(m_pid, SIGTERM);
        // A busy machine may take its time; the bound only catches a hang.
        if (!waitForExit(60000))
            kill();
    }
}

bool ChildProcess::readLine(std::string &line, int timeoutMs)
{
    const auto end = after(timeoutMs);
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_fd >= 0)
            readAvailable();
        // Lines are cut from m_output starting at m_lineStart, which only moves forward: for
        // "one\ntwo\nthree" the calls give "one" (next start 4), then "two" (8), then false once
        // the pipe has ended, since "three" has no newline.
        const auto nl = m_output.find('\n', m_lineStart);
        if (nl != std::string::npos) {
            line = m_output.substr(m_lineStart, nl - m_lineStart);
            m_lineStart = nl + 1;
            return true;
        }
        // wait_until releases the lock while it waits and wakes on readAvailable's notify or at
        // the deadline; a timeout returns false even though lines may still arrive later.
        if (m_ended || m_more.wait_until(lock, end) == std::cv_status::timeout)
            return false;
    }
}

std::string ChildProcess::output()
{
    // Once the child has ended, its last words are in the pipe: read them all.
    if (!running() && m_reader.joinable())
        m_reader.join();
    std::lock_guard lock(m_mutex);
    if (m_fd >= 0)
        readAvailable();
    return m_output;
}

} // namespace qvchild
