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

// Whether an executable of that name is in PATH.
bool Installed(const std::string& name);

// Starts a PulseAudio daemon with a null sink when none answers; false when none can be
// reached afterwards.
bool EnsurePulse();

// Starts Xvfb and points DISPLAY at it when DISPLAY is unset. Returns its pid (0: an X
// server was already there, -1: none could be started). StopChild ends it.
pid_t EnsureX();

// A child started with pipes: the reference server.
struct Server {
    pid_t pid = -1;
    int in = -1, out = -1;  // its stdin (we write) and stdout (we read)
    int port = 0;
};
// Starts the reference server on a free loopback port serving `content`.
Server StartServer(const std::string& content);
// Closes its stdin (it exits on EOF) and waits for it.
void StopServer(Server& s);
void StopChild(pid_t pid);

// The engine's child modes (OurPlayer.cpp). Both print "key value" lines on stdout and
// scale with the "vquality" setting given (1 bicubic, 2 bilinear, 3 neighbour).
// PlayLesson: plays the complete lesson in `course` to its end.
// FirstFrame: times Start to the first picture; port > 0 fetches the lesson through the
// reference server into an empty course folder instead of reading `course`.
int PlayLesson(int argc, char** argv, const std::string& course, long long size, int vquality);
int FirstFrame(int argc, char** argv, const std::string& course, long long size, int port, int vquality);

// The lesson's id; its file in the course folder is this in hex plus ".kivo".
extern const char* const kLessonHex;
// The course path the reference server serves the lesson under, relative to its content.
extern const char* const kCourse;
