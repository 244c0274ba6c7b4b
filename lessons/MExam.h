// The exam screen, laid over the player area: the exam's header with its properties, the
// questions with their options at shuffled positions, "Start Exam" and "End Exam", the
// attempt countdown, the result, and the waiting countdown before a retake. Its fixed texts
// are in the interface language (ExamRules), and the screen runs in the interface's
// direction; the exam's name, each question and each option read in the direction of their
// own text (ExamRules::TextDirection), so an English question on a Persian screen reads left
// to right and keeps its punctuation where it belongs.
//
// Only the screen the user looks at starts an attempt: every check carries the generation it
// was asked in, and showing an exam (also the same one again), leaving the screen or
// forgetting the course page starts a new generation, so a late answer is dropped. An
// attempt never begins while one runs. The attempt countdown counts the larger of the wall
// clock's and a monotonic timer's time, and the start of a running attempt is kept in the
// store until its failure is written (in the same transaction), so an attempt cut short by a
// crash counts as failed, with its retake wait. A retake wait never lasts longer from now than
// the exam's own wait or the server's last one.
//
// The rules live in ExamRules; the screen reaches the rest of the program through the
// hooks the window sets: the online check, the upload of a result and the recording of a
// pass. GUI thread only; the two timers tick on it.
#pragma once
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QList>
#include <QScrollArea>

#include <functional>
#include <memory>

class BLoad;
class QLabel;
class QSqlError;
class QTimer;
class QWidget;
class WExam;
class WQuestion;
namespace ExamRules {
struct Countdown;
struct Waiting;
}

class MExam : public QScrollArea {
    Q_DECLARE_TR_FUNCTIONS(MExam)

public:
    explicit MExam(QWidget* parent = nullptr);
    ~MExam() override;

    // Shows the exam. The exam shown last only has its selections cleared; another one gets
    // its screen built anew and its waiting time checked.
    void Show(WExam* item);
    // The course page is about to be rebuilt: forgets the exam, its questions and countdowns.
    void Forget();

    // What the screen asks of the window:
    // the online check before a start: the exam's 12 id bytes, then the answer (network error
    // code, 0 for none; the server's wait in seconds, 0 for none);
    std::function<void(const QByteArray&, std::function<void(int, int)>)> check;
    // a result to upload (the result body);
    std::function<void(const QByteArray&)> upload;
    // a pass to record in the course's user state (the exam's id, 24 lower-case hex digits),
    // and to open the items it gates.
    std::function<void(WExam*)> passed;
    // an attempt has just ended (scored, and the screen shows its result);
    std::function<void()> ended;
    // a store write that failed (the failed attempt's time);
    std::function<void(const QSqlError&)> storeError;
    // Now, in seconds since the epoch (the wall clock); tests set their own clock.
    std::function<qint64()> now;
    // A monotonic timer in milliseconds (any origin); tests set their own.
    std::function<qint64()> monotonic;
    // The generator of the option positions' draws.
    std::function<quint32()> random;

    // Starting an attempt ("Start Exam"), beginning it, one tick of its countdown, ending it
    // ("End Exam" or time over), and one tick of the waiting countdown. Public so tests can
    // drive the clock themselves.
    void StartAttempt();
    void Begin();
    void Tick();
    void End();
    void WaitTick();
    void ShowWaiting(int seconds);

    WExam* exam = nullptr;   // the exam shown last; it lives as long as the course page
    QDir dir;                // the course's "data" folder: question pictures come from there
    QList<WQuestion*> questions;
    int tickMs = 1000;       // both timers' interval
    int topInset = 0;        // height of the bar laid over the screen's top: content starts below it
    int generation = 0;      // the screen's generation; an exam check's answer of another is late

    QLabel* timer;           // the attempt countdown, "timer"
    QWidget* content = nullptr;
    QLabel* title = nullptr;
    QLabel* feature = nullptr;   // the property line; null when no property applies
    QWidget* block = nullptr;    // the questions
    BLoad* endButton = nullptr;
    BLoad* startButton = nullptr;
    QLabel* connection = nullptr;
    QLabel* timeOver = nullptr;
    QLabel* waiting = nullptr;
    QLabel* result = nullptr;
    QTimer* attemptTimer = nullptr;
    QTimer* waitTimer = nullptr;
    std::unique_ptr<ExamRules::Countdown> countdown;
    std::unique_ptr<ExamRules::Waiting> wait;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void Build(WExam* item);
    void PlaceTimer();
    int spokenMinutes = 0;   // the last whole minute left that was read out
};
