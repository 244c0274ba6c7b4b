// Process plumbing of the playback benchmark: children measured with wait4, the X and
// sound servers a desktop player expects, and the engine's own child modes.
//
// Everything here runs on the benchmark's main thread. Units: seconds for CPU and wall
// time, MiB for memory.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

// What one child cost, from wait4's rusage (the child alone, with its threads).
struct Usage {
    bool ran = false;                    // spawned and exited with status 0
    int status = 0;                      // raw wait status
    double user = 0, sys = 0, wall = 0;  // s
    double rssMiB = 0;                   // peak resident set
    std::string out;                     // standard output, when captured
    double Cpu() const { return user + sys; }
};

// Runs args[0] (looked up in PATH) with stdin from /dev/null. stdout is captured when
// `capture`, else discarded; stderr is discarded when `quiet`.
Usage Measure(const std::vector<std::string>& args, bool capture = false, bool quiet = true);

// "key value" lines of a child's output.
std::map<std::string, double> Figures(const std::string& out);

// The median of the values (-1 when there are none) and the p-th percentile (0..100, nearest
// rank: the smallest value with at least p% of the values at or below it).
double Median(std::vector<double> v);
double Percentile(std::vector<double> v, double p);

// The 1-minute load average (-1 when unknown): other work on the machine shows in wall
// times and drops.
double Load();

// Whether an executable of that name is in PATH.
bool Installed(const std::string& name);

// Starts a PulseAudio daemon with a null sink when none answers; false when none can be
// reached afterwards.
bool EnsurePulse();

// Starts Xvfb and points DISPLAY at it when DISPLAY is unset. Returns its pid (0: an X
// server was already there, -1: none could be started). StopChild ends it.
pid_t EnsureX();

// Plays silence on the default sink with 20 ms latency until StopChild. An idle null sink
// sleeps in blocks of up to 2 s and a new stream waits for the current block to end, which
// a sound card never makes anyone do; with a low-latency stream on it the null sink runs a
// block every few milliseconds, as a card does. Returns the pid of pacat, or -1.
pid_t KeepSinkRunning();

// A child started with pipes: the reference server.
struct Server {
    pid_t pid = -1;
    int in = -1, out = -1;  // its stdin (we write) and stdout (we read)
    int port = 0;
};
// Starts the reference server on a free loopback port serving `content`.
Server StartServer(const std::string& content);
// Sends a control command (`path` such as "/_ctl/fault?rate=1000000&count=always") to the
// server on 127.0.0.1:port and returns the answer's body; empty when it failed.
std::string Control(int port, const std::string& path);
// Closes its stdin (it exits on EOF) and waits for it.
void StopServer(Server& s);
void StopChild(pid_t pid);

// The lesson's id; its file in a course folder is this in hex plus ".kivo".
extern const char* const kLessonHex;
