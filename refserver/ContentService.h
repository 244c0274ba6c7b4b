// The content-server half: answers media file requests (as a proxy or an origin server
// would receive them) from the served folder, records them, and injects faults on command.
#pragma once

#include "FaultRules.h"
#include "Listener.h"
#include "RequestLog.h"

#include <atomic>
#include <functional>
#include <string>

namespace refserver {

class ContentService {
public:
  // root: canonical path of the served folder. stop: triggered when the server shuts down;
  // stalled and slowed answers end when it is.
  ContentService(std::string root, RequestLog &log, const StopSignal &stop);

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
  // Keeps a connection silent until its client leaves or the server stops.
  void Stall(int localPort, int remotePort);

  const std::string root_;
  RequestLog &log_;
  const StopSignal &stop_;
  FaultRules rules_;
  std::atomic<int> stalled_{0};
  ControlExtension extension_;
};

}  // namespace refserver
