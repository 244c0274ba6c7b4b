// Process-wide values every subsystem reads. Created during start-up on the GUI thread and
// never freed; other threads only read them.
#pragma once
#include <QString>
#include <QStringList>

class Configs;

extern Configs* CONFS;   // the one settings object; null until the settings are loaded
extern QString domain;   // help-site base: help host + "/" + two lower-case letters of the language
// Course-server URL template: https://HOST/?p=2&v=BUILD&u=PUBLISHER. Made once at start
// (HOST from App::CourseHost()); tests point it at a local server with App::Api.
extern QString API;

namespace App {
constexpr const char* Name = "Orvaplayer";
extern const char* const Version;   // "5.3.3.33"
extern const int Build;             // 33, the last component of the version

// The course-server host: ORVA_COURSE_HOST from the environment when set (to point the
// player at a local stand-in server), otherwise the host the program was built with.
QString CourseHost();
// The URL template for a course-server host ("host" or "host:port").
QString Api(const QString& host);
// The same for a course that names its own server and publisher (a course file's "server"
// and "publisher"): each left empty takes the built-in one (CourseHost(), Publisher()).
QString Api(const QString& host, const QString& publisher);
// The request URL template of a course: builtIn (the API template in force) when the course
// names neither a server nor a publisher; otherwise its server (or builtIn's host) with its
// publisher (or the built-in identifier).
QString CourseApi(const QString& builtIn, const QString& server, const QString& publisher);
// Course servers other than CourseHost() that requests go to: like the built-in one, they
// never go through ORVA_HTTP_PROXY. Any thread.
void AddCourseHost(const QString& hostPort);
QString HelpHost();
QString SupportHost();
QString ContentDomain();            // default content domain for new courses (".cdn.example")
QString Publisher();                // 24 lower-case hex digits
QStringList Languages();            // the build's language list, first entry is the default

// Adds the certificates of the PEM file named by ORVA_CA_FILE (if set) to the CAs trusted by
// every TLS connection of the process. Verification itself is never relaxed. Returns false
// with a message when the variable is set but the file holds no usable certificate.
bool TrustExtraCa(QString* error);

// Sends the content servers' requests through the proxy named by ORVA_HTTP_PROXY
// ("host:port"), when set: plain HTTP as proxy requests, HTTPS to any host but the course
// host through a CONNECT tunnel (certificates are verified as always); the course server
// goes direct. Returns false with a message when the value is not host:port.
bool UseHttpProxy(QString* error);
}
