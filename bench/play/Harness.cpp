/*
 * Starts child processes with posix_spawn and measures each one's CPU time, wall time and peak RSS
 * through wait4, then turns their "key value" output into statistics. It also brings up the helper
 * processes a desktop player expects: a PulseAudio daemon, a silent pacat stream, Xvfb and the
 * reference server. Measure is the core path: stdin comes from /dev/null, and stdout is either
 * read through a pipe to EOF before the child is reaped or discarded. The server is driven through
 * its pipes and loopback HTTP. StartServer learns the port from its first stdout line, Control
 * sends GET requests to that port, and StopServer closes stdin so it exits and can be reaped.
 */
#include "Harness.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

extern char** environ;

const char* const kLessonHex = "5f2b0c9e8d7a6b5c4d3e2f10";

namespace {

// Example: {2, 500000} becomes 2.5 s.
double Seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

// The pointers point into the strings of `args`, so the result is valid only while `args` lives
// unchanged. The const_cast only fits posix_spawn's char* const[] signature, and the array ends in
// the null entry that exec needs.
std::vector<char*> Argv(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// Reads until EOF and retries reads interrupted by a signal. On any other error it returns what
// was read so far.
std::string ReadAll(int fd)
{
    std::string s;
    char buf[4096];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n > 0) s.append(buf, size_t(n));
        else if (n == 0 || errno != EINTR) return s;
    }
}

// Reads one line from fd, byte by byte so nothing after it is consumed.
std::string ReadLine(int fd)
{
    // The newline is dropped. At EOF it returns the partial line, which is empty when nothing
    // came.
    std::string s;
    char c;
    while (read(fd, &c, 1) == 1 && c != '\n') s += c;
    return s;
}

// Retries while a signal interrupts the wait. It returns pid on success and -1 on failure, so
// callers compare the result with pid.
pid_t Wait(pid_t pid, int* status, rusage* ru)
{
    pid_t r;
    do r = wait4(pid, status, 0, ru);
    while (r < 0 && errno == EINTR);
    return r;
}

}  // namespace

// If the pipe or the spawn fails, the default Usage is returned with `ran` false and zero times.
// With O_CLOEXEC on the pipe, the child gets the write end only as fd 1 through dup2.
Usage Measure(const std::vector<std::string>& args, bool capture, bool quiet)
{
    Usage u;
    int fds[2] = {-1, -1};
    if (capture && pipe2(fds, O_CLOEXEC) != 0) return u;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    if (capture) posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    else posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    if (quiet) posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv = Argv(args);
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    // The parent must drop its own write end, or ReadAll would never see EOF, because a writer
    // would still be open.
    if (capture) close(fds[1]);
    if (rc != 0) {
        if (capture) close(fds[0]);
        return u;
    }
    if (capture) {
        // Output is drained before the wait. Otherwise a child that fills the pipe buffer would
        // block forever while the parent waits for it to exit.
        u.out = ReadAll(fds[0]);
        close(fds[0]);
    }
    rusage ru{};
    if (Wait(pid, &u.status, &ru) != pid) return u;
    u.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    u.user = Seconds(ru.ru_utime);
    u.sys = Seconds(ru.ru_stime);
    u.rssMiB = double(ru.ru_maxrss) / 1024.0;  // Linux reports KiB
    // Only a normal exit with status 0 counts; a child killed by a signal leaves `ran` false.
    u.ran = WIFEXITED(u.status) && WEXITSTATUS(u.status) == 0;
    return u;
}

// Takes the first two words of each line as a key and a number, and skips lines not of that shape.
// A later duplicate key overwrites an earlier one. Example: "presented 240" gives f["presented"] =
// 240.
std::map<std::string, double> Figures(const std::string& out)
{
    std::map<std::string, double> f;
    std::istringstream lines(out);
    std::string line, key;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        double value;
        if (words >> key >> value) f[key] = value;
    }
    return f;
}

double Median(std::vector<double> v)
{
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    // Example: {3, 1, 4, 2} sorts to 1 2 3 4; the size is even, so (2 + 3) / 2 = 2.5.
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

double Percentile(std::vector<double> v, double p)
{
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    // Nearest rank is clamped to 1..n. Example: n = 10 and p = 95 gives ceil(9.5) = 10, which is
    // v[9]; p = 0 gives rank 1, the minimum.
    const size_t rank = size_t(std::max(1.0, std::ceil(p / 100.0 * double(v.size()))));
    return v[std::min(rank, v.size()) - 1];
}

double Load()
{
    double load = -1;
    // The first field of /proc/loadavg is the 1-minute average. The result stays -1 when the file
    // is missing or does not start with a number.
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1) load = -1;
        std::fclose(f);
    }
    return load;
}

bool Installed(const std::string& name)
{
    const char* path = std::getenv("PATH");
    // Falls back to "/usr/bin:/bin" when PATH is unset; empty PATH entries are skipped. The check
    // is for execute permission only.
    std::istringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return true;
    return false;
}

bool EnsurePulse()
{
    // A successful `pactl info` means some server already answers.
    if (Measure({"pactl", "info"}).ran) return true;
    if (!Installed("pulseaudio")) return false;
    // This starts the daemon without its default script (-n), loading only a null sink and the
    // native unix protocol. `--exit-idle-time=-1` and `--disallow-exit` keep it alive between
    // benchmark runs.
    Measure({"pulseaudio", "--daemonize=yes", "--exit-idle-time=-1", "--disallow-exit", "-n",
             "--load=module-null-sink sink_name=null", "--load=module-native-protocol-unix"});
    // Polls for up to 50 × 100 ms, about 5 s, for the new daemon to answer.
    for (int i = 0; i < 50; ++i) {
        if (Measure({"pactl", "info"}).ran) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

pid_t KeepSinkRunning()
{
    if (!Installed("pacat")) return -1;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // Endless zero bytes on stdin are fed to pacat as raw samples, that is, silence.
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/zero", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    const std::vector<std::string> args{"pacat", "--playback", "--raw", "--latency-msec=20",
                                        "--client-name=bench_play sink keeper"};
    std::vector<char*> argv = Argv(args);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return -1;
    // Gives the stream time to connect; nothing checks that it did.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // connected and running
    return pid;
}

pid_t EnsureX()
{
    // Returns 0 without starting anything when DISPLAY is already set.
    if (std::getenv("DISPLAY")) return 0;
    int fds[2];
    // This is a plain pipe, not pipe2 with O_CLOEXEC, because the write end must survive the exec.
    // Xvfb's -displayfd writes the display number to it once the server is ready.
    if (pipe(fds) != 0) return -1;
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);  // only the write end goes to Xvfb
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    const std::vector<std::string> args{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1920x1080x24",
                                        "-nolisten", "tcp"};
    std::vector<char*> argv = Argv(args);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    // With the parent's write end closed, ReadLine gets EOF if Xvfb exits without writing. That
    // yields an empty display.
    close(fds[1]);
    const std::string display = rc == 0 ? ReadLine(fds[0]) : std::string();
    close(fds[0]);
    if (rc != 0) return -1;
    if (display.empty()) {
        StopChild(pid);
        return -1;
    }
    // Example: Xvfb writes "1\n", so DISPLAY becomes ":1".
    setenv("DISPLAY", (":" + display).c_str(), 1);
    return pid;
}

Server StartServer(const std::string& content)
{
    Server s;
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0) return s;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]), close(in[1]);
        return s;
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    // REFSERVER is a fixed path run with posix_spawn, without PATH lookup. Port 0 makes the server
    // pick a free port and report it in its first line.
    const std::vector<std::string> args{REFSERVER, "--content", content, "--port", "0", "--exit-on-eof"};
    std::vector<char*> argv = Argv(args);
    const int rc = posix_spawn(&s.pid, REFSERVER, &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    // The child has its ends as fds 0 and 1, so the parent keeps only in[1] for writing and out[0]
    // for reading.
    close(in[0]);
    close(out[1]);
    s.in = in[1];
    s.out = out[0];
    if (rc != 0) {
        // With the pid cleared, StopServer only closes the pipes and does not wait on a child that
        // never started.
        s.pid = -1;
        StopServer(s);
        return s;
    }
    const std::string line = ReadLine(s.out);  // "listening 127.0.0.1:PORT"
    const size_t colon = line.rfind(':');
    if (line.rfind("listening ", 0) == 0 && colon != std::string::npos) s.port = std::atoi(line.c_str() + colon + 1);
    if (s.port <= 0) StopServer(s);
    return s;
}

std::string Control(int port, const std::string& path)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return {};
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0) {
        // "Connection: close" makes the server close after its answer, which is what lets ReadAll
        // end at EOF. A short write leaves the answer empty.
        const std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
        if (write(fd, request.data(), request.size()) == ssize_t(request.size())) answer = ReadAll(fd);
    }
    close(fd);
    const size_t body = answer.find("\r\n\r\n");
    // Only a 200 status counts. A 200 with an empty body also returns an empty string, so it
    // cannot be told apart from a failure.
    if (answer.compare(0, 12, "HTTP/1.1 200") != 0 || body == std::string::npos) return {};
    return answer.substr(body + 4);
}

void StopServer(Server& s)
{
    // Closing stdin first is what makes the server exit; waiting before that would block forever.
    if (s.in >= 0) close(s.in);
    if (s.pid > 0) {
        int status;
        Wait(s.pid, &status, nullptr);
    }
    if (s.out >= 0) close(s.out);  // after it has printed its last line
    // Resetting to a default Server makes a second call do nothing.
    s = Server();
}

void StopChild(pid_t pid)
{
    // Ignores 0 (EnsureX found an X server already) and -1 (nothing was started).
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    int status;
    Wait(pid, &status, nullptr);
}
