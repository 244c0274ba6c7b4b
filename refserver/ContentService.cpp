#include "ContentService.h"

#include <algorithm>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace refserver {

namespace {

using Clock = std::chrono::steady_clock;
constexpr size_t kChunk = 64 * 1024;

// An open media file and the offset the answer starts at; closed with the last provider.
struct FileBody {
  int fd = -1;
  uint64_t start = 0;
  std::vector<char> buffer = std::vector<char>(kChunk);
  Clock::time_point begun;  // first byte's time, for rate limiting
  bool begunSet = false;
  ~FileBody() {
    if (fd >= 0) ::close(fd);
  }
  // Sends up to max bytes at offset; false when reading or writing failed.
  bool Send(size_t offset, size_t max, httplib::DataSink &sink) {
    const size_t want = std::min(max, buffer.size());
    const ssize_t got = ::pread(fd, buffer.data(), want, static_cast<off_t>(start + offset));
    return got > 0 && sink.write(buffer.data(), static_cast<size_t>(got));
  }
};

// The log note of a fault: what was done, and "random" when the random mode chose it.
std::string Note(const Fault &fault) {
  return fault.random ? fault.Describe() + " random" : fault.Describe();
}

}  // namespace

ContentService::ContentService(std::string root, RequestLog &log, const StopSignal &stop,
                               std::string scheme, FaultRules *rules)
    : root_(std::move(root)), log_(log), stop_(stop), scheme_(std::move(scheme)),
      rules_(rules ? *rules : ownRules_) {}

void ContentService::Install(httplib::Server &server) {
  server.set_payload_max_length(1 << 20);
  server.set_pre_routing_handler([this](const httplib::Request &req, httplib::Response &res) {
    if (req.method == "CONNECT") {
      Tunnel(req, res);
      return httplib::Server::HandlerResponse::Handled;
    }
    ContentTarget target;
    const TargetStatus parsed = ParseTarget(req.target, req.get_header_value("Host"), target);
    // Behind TLS the URL is an https one.
    if (scheme_ != "http" && target.url.rfind("http://", 0) == 0)
      target.url = scheme_ + target.url.substr(4);
    if (parsed != TargetStatus::Malformed &&
        (target.path == "_ctl" || target.path.rfind("_ctl/", 0) == 0)) {
      Control(req, res, target);
    } else if (parsed == TargetStatus::Malformed) {
      log_.Append(400, req.target, "malformed");
      Text(res, 400, "malformed request target\n");
    } else if (parsed == TargetStatus::Unsafe) {
      log_.Append(404, target.url, "unsafe-path");
      Text(res, 404, "not found\n");
    } else {
      Content(req, res, target);
    }
    return httplib::Server::HandlerResponse::Handled;
  });
  TextErrors(server);
}

void ContentService::Content(const httplib::Request &req, httplib::Response &res,
                             const ContentTarget &target) {
  if (req.method != "GET" && req.method != "HEAD") {
    log_.Append(405, target.url, "method=" + req.method);
    res.set_header("Allow", "GET, HEAD");
    Text(res, 405, "only GET and HEAD\n");
    return;
  }
  Params params;
  if (!ParseQuery(target.query, params)) {
    log_.Append(400, target.url, "bad-query");
    Text(res, 400, "malformed query\n");
    return;
  }

  const std::string file = ResolveFile(root_, target.path);
  const auto fault = rules_.Take(target.hostNumber, target.path, !file.empty());
  if (fault && fault->kind == Fault::Kind::Status) {
    log_.Append(fault->status, target.url, Note(*fault));
    if (fault->status >= 300 && fault->status <= 399)
      res.set_header("Location", fault->location.empty() ? target.url : fault->location);
    if (fault->bytes > 0) {
      // A long body (an error page, say) that the client has to read to the end before the
      // answer is complete.
      res.status = fault->status;
      res.set_content(std::string(static_cast<size_t>(fault->bytes), 'x'), "text/plain");
    } else {
      Text(res, fault->status, "fault " + fault->Describe() + "\n");
    }
    return;
  }

  auto body = std::make_shared<FileBody>();
  struct stat st {};
  if (!file.empty()) body->fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (body->fd < 0 || ::fstat(body->fd, &st) != 0) {
    log_.Append(404, target.url);
    Text(res, 404, "not found\n");
    return;
  }
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  if (IsCaptionPath(target.path)) {
    Caption(req, res, target, body->fd, st, fault ? &*fault : nullptr);
    return;
  }
  body->start = std::min(ByteOffset(params), size);
  if (fault && fault->kind == Fault::Kind::Whole) body->start = 0;  // the offset ignored
  uint64_t length = size - body->start;
  if (fault && fault->kind == Fault::Kind::Range) {
    // A byte range: from the offset asked for (or where the rule says), at most `bytes` long,
    // with the total the rule states.
    if (fault->from >= 0) body->start = std::min(static_cast<uint64_t>(fault->from), size);
    const uint64_t total = fault->total ? fault->total : size;
    if (body->start >= size) {
      log_.Append(416, target.url, Note(*fault));
      res.set_header("Content-Range", "bytes */" + std::to_string(total));
      Text(res, 416, "range not satisfiable\n");
      return;
    }
    length = std::min(fault->bytes, size - body->start);
    res.set_header("Content-Range", "bytes " + std::to_string(body->start) + "-" +
                                        std::to_string(body->start + length - 1) + "/" +
                                        std::to_string(total));
    log_.Append(206, target.url, Note(*fault));
    res.status = 206;
  } else {
    log_.Append(200, target.url, fault ? Note(*fault) : std::string());
    res.status = 200;
  }

  if (length == 0) {
    // Nothing to deliver slowly or in part; a stall then holds back the answer itself.
    if (fault && fault->kind == Fault::Kind::Stall) Stall(req.local_port, req.remote_port);
    res.set_content(std::string(), "application/octet-stream");
    return;
  }

  httplib::ContentProvider provider;
  if (!fault || fault->kind == Fault::Kind::Whole || fault->kind == Fault::Kind::Range) {
    provider = [body](size_t offset, size_t max, httplib::DataSink &sink) {
      return body->Send(offset, max, sink);
    };
  } else if (fault->kind == Fault::Kind::Close) {
    const uint64_t limit = fault->bytes;
    // Returning false makes the library drop the connection short of Content-Length.
    provider = [body, limit](size_t offset, size_t max, httplib::DataSink &sink) {
      if (offset >= limit) return false;
      return body->Send(offset, static_cast<size_t>(std::min<uint64_t>(max, limit - offset)), sink);
    };
  } else if (fault->kind == Fault::Kind::Stall) {
    const uint64_t before = fault->bytes;
    const int localPort = req.local_port, remotePort = req.remote_port;
    provider = [this, body, before, localPort, remotePort](size_t offset, size_t max,
                                                           httplib::DataSink &sink) {
      if (offset < before)
        return body->Send(offset, static_cast<size_t>(std::min<uint64_t>(max, before - offset)), sink);
      Stall(localPort, remotePort);
      return false;
    };
  } else {  // Rate: each chunk leaves no earlier than its last byte is due.
    const uint64_t rate = fault->bytes;
    const uint64_t later = fault->laterBytes;
    const Clock::time_point change = fault->added + std::chrono::milliseconds(fault->laterMs);
    const auto hold = std::chrono::duration_cast<Clock::duration>(std::chrono::milliseconds(fault->holdMs));
    const size_t chunk = static_cast<size_t>(std::clamp<uint64_t>(rate / 10, 1, kChunk));
    const int localPort = req.local_port, remotePort = req.remote_port;
    provider = [this, body, rate, later, change, hold, chunk, localPort, remotePort](
                   size_t offset, size_t max, httplib::DataSink &sink) {
      if (!body->begunSet) {
        body->begun = Clock::now();
        body->begunSet = true;
      }
      const size_t n = std::min(max, chunk);
      const double due = static_cast<double>(offset + n);
      const auto at = [](double seconds) {
        return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
      };
      Clock::time_point when = body->begun + at(due / static_cast<double>(rate));
      if (later != 0 && when > change) {
        // The bytes due before the change went at the first rate, the rest at the second.
        const double before = change > body->begun
            ? std::chrono::duration<double>(change - body->begun).count() * static_cast<double>(rate)
            : 0.0;
        when = std::max(change, body->begun) + at((due - before) / static_cast<double>(later));
      }
      if (hold.count() > 0 && when > change) {
        // Silence from the change on: what was due after it is late by the part of the
        // silence this answer lived through.
        const Clock::time_point end = change + hold;
        if (end > body->begun) when += end - std::max(change, body->begun);
        // A client that gives up meanwhile frees this worker for its next request.
        const int fd = FindConnection(localPort, remotePort);
        while (Clock::now() + std::chrono::milliseconds(100) < when)
          if (stop_.WaitFor(std::chrono::milliseconds(100)) || (fd >= 0 && PeerGone(fd))) return false;
      }
      if (stop_.WaitUntil(when)) return false;
      return body->Send(offset, n, sink);
    };
  }
  res.set_content_provider(static_cast<size_t>(length), "application/octet-stream",
                           std::move(provider));
}

void ContentService::Caption(const httplib::Request &req, httplib::Response &res,
                             const ContentTarget &target, int fd, const struct stat &st,
                             const Fault *fault) {
  const std::string note = fault ? Note(*fault) : std::string();
  const std::string tag = EntityTag(static_cast<uint64_t>(st.st_size), st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  res.set_header("ETag", tag);
  res.set_header("Last-Modified", HttpDate(st.st_mtim.tv_sec));
  if (NotModified(req.get_header_value("If-None-Match"), req.get_header_value("If-Modified-Since"),
                  tag, st.st_mtim.tv_sec)) {
    log_.Append(304, target.url, note);
    res.status = 304;
    return;
  }
  std::string text(static_cast<size_t>(st.st_size), '\0');
  size_t got = 0;
  while (got < text.size()) {
    const ssize_t n = ::pread(fd, &text[got], text.size() - got, static_cast<off_t>(got));
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  text.resize(got);
  log_.Append(200, target.url, note);
  res.status = 200;
  if (fault && fault->kind == Fault::Kind::Close && fault->bytes < text.size()) {
    // The connection drops after that many bytes, short of the length announced.
    const size_t limit = static_cast<size_t>(fault->bytes);
    auto shared = std::make_shared<std::string>(std::move(text));
    const size_t length = shared->size();
    res.set_content_provider(length, "text/vtt; charset=utf-8",
                             [shared, limit](size_t offset, size_t max, httplib::DataSink &sink) {
                               if (offset >= limit) return false;
                               return sink.write(shared->data() + offset, std::min(max, limit - offset));
                             });
    return;
  }
  res.set_content(std::move(text), "text/vtt; charset=utf-8");
}

void ContentService::Stall(int localPort, int remotePort) {
  const int fd = FindConnection(localPort, remotePort);
  ++stalled_;
  while (!stop_.WaitFor(std::chrono::milliseconds(50)))
    if (fd >= 0 && PeerGone(fd)) break;
  --stalled_;
}

void ContentService::Tunnel(const httplib::Request &req, httplib::Response &res) {
  if (tunnelPort_ <= 0) {
    res.set_header("Allow", "GET, HEAD");
    Text(res, 405, "no HTTPS content here\n");
    return;
  }
  const int client = FindConnection(req.local_port, req.remote_port);
  const int upstream = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in to {};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(tunnelPort_));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (client < 0 || upstream < 0 ||
      ::connect(upstream, reinterpret_cast<sockaddr *>(&to), sizeof to) != 0) {
    if (upstream >= 0) ::close(upstream);
    Text(res, 502, "tunnel failed\n");
    return;
  }
  static const char kEstablished[] = "HTTP/1.1 200 Connection established\r\n\r\n";
  bool open = ::send(client, kEstablished, sizeof kEstablished - 1, MSG_NOSIGNAL) ==
              static_cast<ssize_t>(sizeof kEstablished - 1);
  std::vector<char> buffer(kChunk);
  while (open && !stop_.Triggered()) {
    pollfd fds[2] = {{client, POLLIN, 0}, {upstream, POLLIN, 0}};
    if (::poll(fds, 2, 100) < 0) break;
    for (int i = 0; i < 2 && open; ++i) {
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const int from = fds[i].fd, into = i == 0 ? upstream : client;
      const ssize_t got = ::recv(from, buffer.data(), buffer.size(), 0);
      if (got <= 0) {
        open = false;
        break;
      }
      for (ssize_t sent = 0; sent < got && open;) {
        const ssize_t n = ::send(into, buffer.data() + sent, static_cast<size_t>(got - sent), MSG_NOSIGNAL);
        if (n <= 0) open = false;
        else sent += n;
      }
    }
  }
  ::close(upstream);
  // The connection was the tunnel's: nothing more is to be said on it.
  ::shutdown(client, SHUT_RDWR);
  res.status = 200;
  res.set_header("Connection", "close");
}

void ContentService::Control(const httplib::Request &req, httplib::Response &res,
                             const ContentTarget &target) {
  if (req.method != "GET" && req.method != "POST") {
    res.set_header("Allow", "GET, POST");
    Text(res, 405, "control commands take GET or POST\n");
    return;
  }
  Params params;
  if (!ParseQuery(target.query, params)) {
    Text(res, 400, "malformed query\n");
    return;
  }
  const std::string &command = target.path;
  if (command == "_ctl/log") {
    Text(res, 200, log_.Text());
  } else if (command == "_ctl/log/clear") {
    log_.Clear();
    Text(res, 200, "log cleared\n");
  } else if (command == "_ctl/fault") {
    FaultRule rule;
    const std::string error = ParseFaultRule(params, rule);
    if (!error.empty()) {
      Text(res, 400, "bad fault rule: " + error + "\n");
      return;
    }
    rule.id = rules_.Add(rule);
    Text(res, 200, "rule " + rule.Describe() + "\n");
  } else if (command == "_ctl/faults/random") {
    RandomFaults random;
    const std::string error = ParseRandomFaults(params, random);
    if (!error.empty()) {
      Text(res, 400, "bad random faults: " + error + "\n");
      return;
    }
    rules_.SetRandom(random);
    Text(res, 200, random.Describe() + "\n");
  } else if (command == "_ctl/faults") {
    std::string text;
    for (const auto &rule : rules_.List()) text += "rule " + rule.Describe() + "\n";
    if (rules_.Random().percent > 0) text += rules_.Random().Describe() + "\n";
    Text(res, 200, text);
  } else if (command == "_ctl/faults/clear") {
    rules_.Clear();
    Text(res, 200, "faults cleared\n");
  } else if (command == "_ctl/stats") {
    Text(res, 200, "requests " + std::to_string(log_.Count()) + "\nstalled " +
                       std::to_string(stalled_.load()) + "\nrules " +
                       std::to_string(rules_.List().size()) + "\n");
  } else if (!extension_ || !extension_(command, params, res)) {
    Text(res, 404, "unknown control command\n");
  }
}

}  // namespace refserver
