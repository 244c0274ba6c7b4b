// A course server stand-in for the library benchmark: plain HTTP on 127.0.0.1, on a thread
// of its own so that writing a 2 MB answer costs the window's thread nothing. It answers a
// refresh request (body byte 0 = 11) with the body set by SetRefresh and every other
// request (update check, uploads) with an empty 200.
//
// SetRefresh and the figures may be called from any thread.
#pragma once
#include <QByteArray>
#include <QElapsedTimer>
#include <QMutex>
#include <QThread>

#include <atomic>

class Answerer : public QThread {
public:
    // clock: the benchmark's clock, so the time the answer was written compares with it.
    explicit Answerer(const QElapsedTimer& clock) : clock(clock) {}
    ~Answerer() override;

    // Listens and returns the port (0 when it could not).
    quint16 Begin();
    void SetRefresh(const QByteArray& body);
    // ms on the benchmark's clock at which the last refresh answer was fully handed to the
    // socket; -1 before any.
    double LastAnswered() const { return answered.load() / 1e6; }

protected:
    void run() override;

private:
    const QElapsedTimer& clock;
    QMutex lock;
    QByteArray refresh;
    std::atomic<quint16> port{0};
    std::atomic<bool> ready{false};
    std::atomic<qint64> answered{-1000000};
};
