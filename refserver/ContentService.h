// The content-server half: answers media file requests (as a proxy or an origin server
// would receive them) from the served folder, records them, and injects faults on command.
#pragma once

#include "FaultRules.h"
#include "Listener.h"
#include "RequestLog.h"

#include <atomic>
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
};

}  // namespace refserver
