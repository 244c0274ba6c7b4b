// FetchRetry: what a fetch from the content servers does after each answer. Plain rules over
// plain numbers, shared by every fetch that walks the content servers' host list (the playing
// lesson's, and small files fetched beside a lesson); the caller owns the network and the file.
//
// Hosts. Each content server is reached under two host numbers; request `attempt` goes to
// HostNumber(servers, attempt), so consecutive requests walk the servers, and each full pass
// over them switches between the two numbers. A pass over all hosts is 2n requests.
//
// After an answer (Judge):
//  - a whole answer (2xx, and the file is complete): Done;
//  - a 206 that ended before the file's end, having brought bytes: Again at once, from where
//    it ended;
//  - a 2xx that ended short of the file without a byte range, or 416 (nothing more): Fail
//    with kShort; the server does not hold the rest, and asking again brings nothing;
//  - 3xx: Drop the server (it will not serve the file), then Again at once;
//  - 500: the server rejects the bytes held: Restart from byte 0 (the caller empties the
//    file), at most once in a row: a 500 to a request from byte 0, or a second 500 before any
//    byte arrived, is a failed request instead (pause, next host), never a tight loop;
//  - 502, 503, 504 (overloaded, or a proxy whose server did not answer): transient. Again on
//    the next host after the usual pause, or after the answer's Retry-After when that is
//    longer (at most kMaxRetryAfterMs); Fail with the status only once a whole pass over the
//    hosts answered so with no byte in between;
//  - other statuses from 501 on: Fail with the status;
//  - anything else (a transport error, a time-out, an abort, an answer refused because it did
//    not fit the file, a 4xx): Again after the usual pause, without limit; from the fifth
//    pass on the failure is shown to the user.
// The usual pause grows with the passes made: RetryTenths(RetryPass(attempt, n)) tenths of a
// second, 0.2 s on the first pass up to 2 s.
//
// Threads: one FetchRetry per fetch, used on the fetch's thread only. Units: milliseconds.
#pragma once

#include <QByteArray>
#include <QList>

// Host number of a request: each full pass over the servers switches between the two
// host numbers of every server.
int HostNumber(const QList<int>& servers, int attempt);

// Transfer time-out in ms of the request made at `attempt` with n servers: one second,
// plus one for every full pass over all 2n hosts, at most 20 s.
int TransferTimeout(int attempt, int n);

// The pause before the next request after a failure, in tenths of a second (2..20), and
// whether the failure is shown to the user; `attempt` counts the requests made so far.
int RetryPass(int attempt, int n);          // 0..9; from 5 on the status text is shown
inline int RetryTenths(int pass) { return 2 * pass + 2; }

class FetchRetry {
public:
    static constexpr int kMaxRetryAfterMs = 30000;
    static constexpr int kShort = 582;      // the server holds less than the file's size

    enum class Action {
        Done,      // the file is complete
        Again,     // make the next request (after pauseMs)
        Drop,      // remove the answering server from the list, then the next request at once
        Restart,   // empty the file, then the next request from byte 0 at once
        Fail,      // the fetch ends with `error`
    };

    struct Answer {
        int status = 0;           // HTTP status; 0 when none came
        bool failed = false;      // transport error, time-out, abort, or refused as not fitting
        qint64 gained = 0;        // bytes of this answer written to the file
        qint64 offset = 0;        // bytes held when it was asked for
        bool complete = false;    // the file is whole now
        int retryAfterMs = -1;    // the answer's Retry-After; < 0 none
    };

    struct Decision {
        Action action = Action::Again;
        int pauseMs = 0;          // Again: wait this long first
        int error = 0;            // Fail: the kind the fetch ends with
        bool show = false;        // Again after a failure the user should see
    };

    // attempt: requests made so far, this one included; servers: the list's length then.
    Decision Judge(const Answer& answer, int attempt, int servers);

    // Retry-After in milliseconds: delta-seconds or an HTTP date (taken against `nowUtcMs`,
    // ms since the epoch); -1 when absent or malformed; never above kMaxRetryAfterMs.
    static int RetryAfterMs(const QByteArray& header, qint64 nowUtcMs);

private:
    bool restartedIdle = false;   // the last answer was a 500 that restarted, no byte since
    int transientIdle = 0;        // 502/503/504 answers since the last byte
};
