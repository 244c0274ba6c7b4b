// Reference server for tests, benchmarks and the demo: stands in for the content servers.
// Usage: refserver --content DIR [--port N] [--log FILE] [--exit-on-eof]
#include "ContentService.h"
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

std::atomic<bool> stdinClosed{false};

int Usage(const char *message) {
  std::fprintf(stderr, "refserver: %s\nusage: refserver --content DIR [--port N] [--log FILE] "
                       "[--exit-on-eof]\n", message);
  return 2;
}

}  // namespace

int main(int argc, char **argv) {
  std::string content, logPath;
  int port = 0;
  bool exitOnEof = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--content" && hasValue) {
      content = argv[++i];
    } else if (arg == "--log" && hasValue) {
      logPath = argv[++i];
    } else if (arg == "--port" && hasValue) {
      uint64_t n = 0;
      if (!refserver::ParseUInt(argv[++i], 65535, n)) return Usage("--port takes 0..65535");
      port = static_cast<int>(n);
    } else if (arg == "--exit-on-eof") {
      exitOnEof = true;
    } else {
      return Usage(("unexpected argument '" + arg + "'").c_str());
    }
  }
  if (content.empty()) return Usage("--content DIR is required");
  char *real = ::realpath(content.c_str(), nullptr);
  struct stat st {};
  if (!real || ::stat(real, &st) != 0 || !S_ISDIR(st.st_mode) || std::strcmp(real, "/") == 0) {
    std::free(real);
    return Usage("--content must name a folder other than /");
  }
  const std::string root(real);
  std::free(real);

  refserver::RequestLog log;
  if (!logPath.empty() && !log.OpenFile(logPath)) return Usage("cannot open the --log file");

  // A client that goes away mid-answer must cost a failed write, not the process. The stop
  // signals are taken by sigtimedwait below, so every thread started later blocks them.
  std::signal(SIGPIPE, SIG_IGN);
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  refserver::StopSignal stop;
  refserver::ContentService service(root, log, stop);
  refserver::Listener listener(std::make_unique<httplib::Server>());
  service.Install(listener.Server());
  if (!listener.Bind(port)) {
    std::fprintf(stderr, "refserver: cannot listen on 127.0.0.1:%d\n", port);
    return 1;
  }
  listener.Start();

  if (exitOnEof) {
    // Detached: it may sit in read() until the process ends, and only touches an atomic.
    std::thread([] {
      char buffer[256];
      while (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
      }
      stdinClosed = true;
    }).detach();
  }
  std::cout << "listening 127.0.0.1:" << listener.Port() << std::endl;

  const timespec tick{0, 100 * 1000 * 1000};
  while (!stdinClosed && sigtimedwait(&stopSignals, nullptr, &tick) < 0) {
  }

  stop.Trigger();   // ends stalled and slowed answers first, so the workers can be joined
  listener.Stop();
  std::cout << "stopped" << std::endl;
  return 0;
}
