// Reference server for tests, benchmarks and the demo: stands in for the content servers
// and, with --courses, for the course server (over TLS on a second port).
// Usage: see kUsage below and README.md.
#include "ContentService.h"
#include "CourseService.h"
#include "Listener.h"
#include "RequestLog.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Set by the standard-input reader thread and polled by the main wait loop.
std::atomic<bool> stdinClosed{false};

const char kUsage[] =
    "usage: refserver --content DIR [--port N] [--log FILE] [--exit-on-eof]\n"
    "                 [--content-tls-cert FILE --content-tls-key FILE]\n"
    "                 [--courses DIR --tls-cert FILE --tls-key FILE [--course-port N]\n"
    "                  [--course-files OUTDIR] [--update A-B] [--exam-wait N]]\n"
    "       refserver --help | --version\n";

// What --help adds to the usage.
const char kHelpTail[] =
    "Serves the files of --content DIR on 127.0.0.1 as the content servers would, and with\n"
    "--courses DIR the course server over HTTPS. Prints the ports it listens on, runs until\n"
    "SIGTERM or SIGINT (or, with --exit-on-eof, until its standard input closes).\n"
    "Exit status: 0 stopped, 1 could not serve, 2 bad command line. Manual: refserver(1).\n";

// Returns 2, the bad-command-line exit status that the help text promises.
int Usage(const std::string &message) {
  std::fprintf(stderr, "refserver: %s\n%s", message.c_str(), kUsage);
  return 2;
}

// The canonical path of an existing folder other than "/", or an empty string.
std::string Folder(const std::string &path) {
  // With nullptr, realpath allocates the result, which is freed below; it returns null for a
  // missing path, which leaves folder empty.
  char *real = ::realpath(path.c_str(), nullptr);
  struct stat st {};
  std::string folder;
  // "/" is refused even though it is an existing folder.
  if (real && ::stat(real, &st) == 0 && S_ISDIR(st.st_mode) && std::strcmp(real, "/") != 0)
    folder = real;
  std::free(real);
  return folder;
}

bool ReadableFile(const std::string &path) {
  struct stat st {};
  // Requires a regular file that this process can read, so a folder or an unreadable key is caught
  // before TLS setup.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), R_OK) == 0;
}

}  // namespace

int main(int argc, char **argv) {
  std::string content, logPath, courses, tlsCert, tlsKey, courseFiles, update = "33-33";
  std::string contentCert, contentKey;
  int port = 0, coursePort = 0;
  uint64_t examWait = 0;
  // courseOptions notes any course-only flag, so it can be refused later when --courses is absent.
  bool exitOnEof = false, courseOptions = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // A flag that needs a value but comes last fails hasValue and is reported as an unexpected
    // argument.
    const bool hasValue = i + 1 < argc;
    uint64_t n = 0;
    if (arg == "--help" || arg == "-h") {
      std::printf("%s%s", kUsage, kHelpTail);
      return 0;
    } else if (arg == "--version") {
      std::printf("refserver %s\n"
                  "License GPL-3.0-or-later: GNU GPL version 3 or later.\n"
                  "This is free software; there is NO WARRANTY, to the extent permitted by law.\n",
                  ORVA_VERSION);
      return 0;
    } else if (arg == "--content" && hasValue) {
      content = argv[++i];
    } else if (arg == "--log" && hasValue) {
      logPath = argv[++i];
    } else if (arg == "--port" && hasValue) {
      if (!refserver::ParseUInt(argv[++i], 65535, n)) return Usage("--port takes 0..65535");
      port = static_cast<int>(n);
    } else if (arg == "--exit-on-eof") {
      exitOnEof = true;
    } else if (arg == "--content-tls-cert" && hasValue) {
      contentCert = argv[++i];
    } else if (arg == "--content-tls-key" && hasValue) {
      contentKey = argv[++i];
    } else if (arg == "--courses" && hasValue) {
      courses = argv[++i];
    } else if (arg == "--tls-cert" && hasValue) {
      tlsCert = argv[++i];
      courseOptions = true;
    } else if (arg == "--tls-key" && hasValue) {
      tlsKey = argv[++i];
      courseOptions = true;
    } else if (arg == "--course-port" && hasValue) {
      if (!refserver::ParseUInt(argv[++i], 65535, n)) return Usage("--course-port takes 0..65535");
      coursePort = static_cast<int>(n);
      courseOptions = true;
    } else if (arg == "--course-files" && hasValue) {
      courseFiles = argv[++i];
      courseOptions = true;
    } else if (arg == "--update" && hasValue) {
      update = argv[++i];
      if (!refserver::CourseService::ValidUpdateAnswer(update))
        return Usage("--update takes one line of at most 200 characters");
      courseOptions = true;
    } else if (arg == "--exam-wait" && hasValue) {
      if (!refserver::ParseUInt(argv[++i], 1000000000, n)) return Usage("--exam-wait takes seconds");
      examWait = n;
      courseOptions = true;
    } else {
      return Usage("unexpected argument '" + arg + "'");
    }
  }
  // Checks run after the loop, so the flags may be given in any order.
  if (content.empty()) return Usage("--content DIR is required");
  const std::string root = Folder(content);
  if (root.empty()) return Usage("--content must name a folder other than /");
  // Exactly one of the two is refused; neither means plain content only.
  if (contentCert.empty() != contentKey.empty())
    return Usage("--content-tls-cert and --content-tls-key go together");
  if (!contentCert.empty() && (!ReadableFile(contentCert) || !ReadableFile(contentKey)))
    return Usage("--content-tls-cert and --content-tls-key must name readable files");
  std::string courseRoot;
  if (courses.empty()) {
    if (courseOptions) return Usage("the course-server options need --courses DIR");
  } else {
    courseRoot = Folder(courses);
    if (courseRoot.empty()) return Usage("--courses must name a folder other than /");
    if (tlsCert.empty() || tlsKey.empty()) return Usage("--courses needs --tls-cert and --tls-key");
    if (!ReadableFile(tlsCert) || !ReadableFile(tlsKey))
      return Usage("--tls-cert and --tls-key must name readable files");
  }

  refserver::RequestLog log;
  // Opened before any listener, so a bad path exits with 2 before anything is served.
  if (!logPath.empty() && !log.OpenFile(logPath)) return Usage("cannot open the --log file");

  // A client that goes away mid-answer must cost a failed write, not the process. The stop
  // signals are taken by sigtimedwait below, so every thread started later blocks them.
  std::signal(SIGPIPE, SIG_IGN);
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  // The mask is set while main is still the only thread, and later threads inherit it, so the stop
  // signals stay pending for sigtimedwait instead of reaching a worker.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  refserver::StopSignal stop;
  // The content service shares the request log and the stop signal with every other service built
  // below.
  refserver::ContentService service(root, log, stop);
  refserver::Listener listener(std::make_unique<httplib::Server>());
  service.Install(listener.Server());

  // HTTPS content: the same files and fault rules behind TLS on a port of its own, which
  // clients reach through a CONNECT tunnel of the plain listener (their proxy).
  std::unique_ptr<refserver::ContentService> tlsService;
  std::unique_ptr<refserver::Listener> tlsListener;
  if (!contentCert.empty()) {
    auto tls = std::make_unique<httplib::SSLServer>(contentCert.c_str(), contentKey.c_str());
    if (!tls->is_valid()) {
      std::fprintf(stderr, "refserver: cannot use the TLS certificate %s with the key %s\n",
                   contentCert.c_str(), contentKey.c_str());
      return 1;
    }
    // It is handed the plain service's rules, so a rule added through the plain control command
    // also applies to HTTPS requests, and each Take there consumes from the same list.
    tlsService = std::make_unique<refserver::ContentService>(root, log, stop, "https", &service.Rules());
    tlsListener = std::make_unique<refserver::Listener>(std::move(tls));
    tlsService->Install(tlsListener->Server());
    // Port 0 picks a free port, which is read back with Port() only after Bind.
    if (!tlsListener->Bind(0)) {
      std::fprintf(stderr, "refserver: cannot listen on 127.0.0.1 for HTTPS content\n");
      return 1;
    }
    // This must come after Bind, since Port() is -1 until then.
    service.SetTunnel(tlsListener->Port());
    // Started before the plain listener, so a tunnel has a target as soon as clients can connect.
    tlsListener->Start();
  }

  // The course half: its own TLS listener; its control commands go through the content
  // half's plain listener, so tests need no TLS to steer it.
  std::unique_ptr<refserver::CourseService> courseService;
  std::unique_ptr<refserver::Listener> courseListener;
  if (!courseRoot.empty()) {
    courseService = std::make_unique<refserver::CourseService>(courseRoot, update, examWait, log, stop);
    std::string error;
    // The course tree is checked before any course listener binds, so a bad tree exits with 1
    // without listening.
    if (!courseService->Check(error)) {
      std::fprintf(stderr, "refserver: courses: %s\n", error.c_str());
      return 1;
    }
    if (!courseFiles.empty() && !courseService->WriteCourseFiles(courseFiles, error)) {
      std::fprintf(stderr, "refserver: course files: %s\n", error.c_str());
      return 1;
    }
    auto tls = std::make_unique<httplib::SSLServer>(tlsCert.c_str(), tlsKey.c_str());
    if (!tls->is_valid()) {
      std::fprintf(stderr, "refserver: cannot use the TLS certificate %s with the key %s\n",
                   tlsCert.c_str(), tlsKey.c_str());
      return 1;
    }
    courseListener = std::make_unique<refserver::Listener>(std::move(tls));
    courseService->Install(courseListener->Server());
    // The lambda captures the local unique_ptr by reference; it stays alive in main until after
    // the listeners are stopped.
    service.SetControlExtension([&courseService](const std::string &command,
                                                 const refserver::Params &params,
                                                 httplib::Response &res) {
      return courseService->Control(command, params, res);
    });
  }

  // A failed bind exits with 1, which the help text reserves for "could not serve".
  if (!listener.Bind(port)) {
    std::fprintf(stderr, "refserver: cannot listen on 127.0.0.1:%d\n", port);
    return 1;
  }
  if (courseListener) {
    if (!courseListener->Bind(coursePort)) {
      std::fprintf(stderr, "refserver: cannot listen on 127.0.0.1:%d\n", coursePort);
      return 1;
    }
    // Passed after Bind, because a course port of 0 is only resolved to a real port then.
    courseService->SetPort(courseListener->Port());
    courseListener->Start();
  }
  // The plain listener starts last, after the HTTPS content and course listeners it may tunnel to
  // or forward control to.
  listener.Start();

  if (exitOnEof) {
    // Detached: it may sit in read() until the process ends, and only touches an atomic.
    std::thread([] {
      char buffer[256];
      // Loops until read returns 0 at end of input or -1 on an error; either one counts as closed.
      while (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
      }
      stdinClosed = true;
    }).detach();
  }
  // std::endl flushes, so a parent reading a pipe sees the port at once; with port 0 this is the
  // only place the chosen port is shown.
  std::cout << "listening 127.0.0.1:" << listener.Port() << std::endl;
  if (courseListener)
    std::cout << "course https://127.0.0.1:" << courseListener->Port() << std::endl;

  // The 100 ms tick bounds how long a closed standard input goes unnoticed.
  const timespec tick{0, 100 * 1000 * 1000};
  // sigtimedwait returns the signal number once SIGTERM or SIGINT is taken, and -1 on a timeout or
  // an interruption, which keeps the loop going.
  while (!stdinClosed && sigtimedwait(&stopSignals, nullptr, &tick) < 0) {
  }

  stop.Trigger();   // ends stalled and slowed answers first, so the workers can be joined
  // Each listener is stopped only after the trigger, so no worker is still sleeping in a slowed
  // answer when Stop joins the workers.
  listener.Stop();
  if (tlsListener) tlsListener->Stop();
  if (courseListener) courseListener->Stop();
  std::cout << "stopped" << std::endl;
  // Exit status 0 means the server stopped as asked.
  return 0;
}
