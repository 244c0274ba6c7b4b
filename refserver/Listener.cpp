#include "Listener.h"

#include <cstdlib>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <dirent.h>
#include <sys/socket.h>

namespace refserver {

void Text(httplib::Response &res, int status, const std::string &text) {
  res.status = status;
  res.set_content(text, "text/plain; charset=utf-8");
}

void TextErrors(httplib::Server &server) {
  server.set_error_handler([](const httplib::Request &, httplib::Response &res) {
    if (res.body.empty())
      res.set_content("request rejected (" + std::to_string(res.status) + ")\n",
                      "text/plain; charset=utf-8");
  });
  server.set_exception_handler([](const httplib::Request &, httplib::Response &res,
                                  std::exception_ptr) { Text(res, 500, "internal error\n"); });
}

void StopSignal::Trigger() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    triggered_ = true;
  }
  cond_.notify_all();
}

bool StopSignal::Triggered() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return triggered_;
}

bool StopSignal::WaitUntil(std::chrono::steady_clock::time_point deadline) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return cond_.wait_until(lock, deadline, [this] { return triggered_; });
}

Listener::Listener(std::unique_ptr<httplib::Server> server, size_t threads)
    : server_(std::move(server)) {
  server_->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
  // Headers and body go out in separate writes; without this each small answer waits for
  // the client's delayed ACK.
  server_->set_tcp_nodelay(true);
}

Listener::~Listener() { Stop(); }

bool Listener::Bind(int port) {
  // Never any other address: the reference server is for this machine only.
  if (port == 0) {
    port_ = server_->bind_to_any_port("127.0.0.1");
  } else {
    port_ = server_->bind_to_port("127.0.0.1", port) ? port : -1;
  }
  return port_ > 0;
}

void Listener::Start() {
  ended_ = false;
  thread_ = std::thread([this] {
    server_->listen_after_bind();
    ended_ = true;
  });
  // stop() is ignored until the server runs, so do not return before it does.
  while (!server_->is_running() && !ended_)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void Listener::Stop() {
  server_->stop();
  // A worker waiting on an idle keep-alive connection only looks at the stop after the
  // keep-alive time-out; shutting the connections down wakes it at once.
  if (port_ > 0) ForEachConnection(port_, [](int fd, int) {
    ::shutdown(fd, SHUT_RDWR);
    return true;
  });
  if (thread_.joinable()) thread_.join();
}

void ForEachConnection(int localPort, const std::function<bool(int fd, int remotePort)> &visit) {
  // The library keeps its sockets to itself, so they are found among the open files.
  std::vector<int> fds;
  if (DIR *dir = ::opendir("/proc/self/fd")) {
    while (const dirent *entry = ::readdir(dir))
      if (entry->d_name[0] >= '0' && entry->d_name[0] <= '9') fds.push_back(std::atoi(entry->d_name));
    ::closedir(dir);
  }
  for (int fd : fds) {
    sockaddr_in local {}, peer {};
    socklen_t localLen = sizeof local, peerLen = sizeof peer;
    if (::getsockname(fd, reinterpret_cast<sockaddr *>(&local), &localLen) != 0 ||
        local.sin_family != AF_INET || ntohs(local.sin_port) != localPort)
      continue;
    if (::getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &peerLen) != 0 ||
        peer.sin_family != AF_INET || peer.sin_addr.s_addr != htonl(INADDR_LOOPBACK))
      continue;
    if (!visit(fd, ntohs(peer.sin_port))) return;
  }
}

int FindConnection(int localPort, int remotePort) {
  int found = -1;
  ForEachConnection(localPort, [&](int fd, int port) {
    if (port == remotePort) found = fd;
    return found < 0;
  });
  return found;
}

bool PeerGone(int fd) {
  pollfd p {fd, POLLIN | POLLRDHUP, 0};
  if (::poll(&p, 1, 0) <= 0) return false;
  if (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) return true;
  char byte;
  // Readable without a hang-up: either more request bytes or an orderly close (0).
  return ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

}  // namespace refserver
