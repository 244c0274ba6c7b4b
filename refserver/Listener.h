// One loopback listener running an httplib server on its own thread, plus the pieces that
// handlers holding a connection open need. Each half of the reference server (content,
// and later the course server over TLS) gets its own Listener.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace refserver {

// A one-way "the server is stopping" flag that sleeping handlers can wait on.
class StopSignal {
public:
  void Trigger();
  bool Triggered() const;
  // Sleeps until the deadline; returns true at once when the signal is (or gets) triggered.
  bool WaitUntil(std::chrono::steady_clock::time_point deadline) const;
  bool WaitFor(std::chrono::milliseconds span) const {
    return WaitUntil(std::chrono::steady_clock::now() + span);
  }

private:
  mutable std::mutex mutex_;
  mutable std::condition_variable cond_;
  bool triggered_ = false;
};

class Listener {
public:
  // threads: size of the worker pool. Every open connection holds a worker, and so does
  // every stalled or slowed answer, so the pool is far larger than the machine's cores.
  explicit Listener(std::unique_ptr<httplib::Server> server, size_t threads = 64);
  ~Listener();
  Listener(const Listener &) = delete;
  Listener &operator=(const Listener &) = delete;

  httplib::Server &Server() { return *server_; }
  // Binds 127.0.0.1 only; port 0 picks a free port. Returns false when binding fails.
  bool Bind(int port);
  int Port() const { return port_; }
  void Start();  // serves on a thread of its own
  void Stop();   // stops accepting, ends open connections and joins the workers

private:
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  std::atomic<bool> ended_{false};
  int port_ = -1;
};

// A short text answer with this status.
void Text(httplib::Response &res, int status, const std::string &text);
// Answers that the library makes itself (a bad request line, an oversized body) and handler
// exceptions get a short text body too, so every refusal says why.
void TextErrors(httplib::Server &server);

// Calls visit for every accepted connection on 127.0.0.1:localPort until it returns false.
void ForEachConnection(int localPort, const std::function<bool(int fd, int remotePort)> &visit);
// The accepted socket of the connection (local port, peer port) on 127.0.0.1, or -1.
// Handlers that leave a connection silent use it to notice when the client gives up.
int FindConnection(int localPort, int remotePort);
// True when the peer has closed or reset the connection.
bool PeerGone(int fd);

}  // namespace refserver
