// The content-server half: answers media file requests (as a proxy or an origin server
// would receive them) from the served folder, records them, and injects faults on command.
#pragma once

#include "FaultRules.h"
#include "Listener.h"
#include "RequestLog.h"

#include <atomic>
#include <functional>
#include <string>

struct stat;

namespace refserver {

class ContentService {
public:
  // root: canonical path of the served folder. stop: triggered when the server shuts down;
  // stalled and slowed answers end when it is. scheme: "http", or "https" for the half that
  // answers behind TLS (its log lines name https). rules: the fault rules to use, shared
  // with another half; null: its own.
  ContentService(std::string root, RequestLog &log, const StopSignal &stop,
                 std::string scheme = "http", FaultRules *rules = nullptr);

  // HTTPS content: a CONNECT request (as a client sends it to its proxy for an https URL)
  // is answered with a tunnel to this port on 127.0.0.1, where the TLS half listens.
  // Without a port, CONNECT is refused with 405.
  void SetTunnel(int port) { tunnelPort_ = port; }
  FaultRules &Rules() { return rules_; }

  // Takes over every request of the server: "/_ctl/..." paths are control commands,
  // everything else is a content request.
  void Install(httplib::Server &server);

  // Control commands of another half (the course server), asked for every "/_ctl/..."
  // command this half does not know; it returns false when the command is not its own.
  using ControlExtension =
      std::function<bool(const std::string &command, const Params &params, httplib::Response &res)>;
  void SetControlExtension(ControlExtension extension) { extension_ = std::move(extension); }

private:
  void Content(const httplib::Request &req, httplib::Response &res, const ContentTarget &target);
  void Control(const httplib::Request &req, httplib::Response &res, const ContentTarget &target);
  // A caption file: sent whole, with its validators; a matching conditional GET gets 304.
  // Status faults apply as to any file, and a closing fault drops the connection part way;
  // the slow and stalling ones (meant for long media answers) do not.
  void Caption(const httplib::Request &req, httplib::Response &res, const ContentTarget &target,
               int fd, const struct stat &st, const Fault *fault);
  // Keeps a connection silent until its client leaves or the server stops.
  void Stall(int localPort, int remotePort);
  // Carries the bytes of a CONNECT request's connection to and from the TLS half.
  void Tunnel(const httplib::Request &req, httplib::Response &res);

  const std::string root_;
  RequestLog &log_;
  const StopSignal &stop_;
  const std::string scheme_;
  FaultRules ownRules_;
  FaultRules &rules_;
  int tunnelPort_ = -1;
  std::atomic<int> stalled_{0};
  ControlExtension extension_;
};

}  // namespace refserver
