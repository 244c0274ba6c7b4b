#include "lessons/MExam.h"
#include "ui/Announce.h"
#include "ui/Spoken.h"
#include "core/Configs.h"
#include "core/Globals.h"
#include "lessons/BLoad.h"
#include "lessons/ExamRules.h"
#include "lessons/WQuestion.h"
#include "library/WContent.h"
#include "ui/Palette.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QSqlError>
#include <QHideEvent>
#include <QLabel>
#include <QPointer>
#include <QRandomGenerator>
#include <QResizeEvent>
#include <QScrollBar>
#include <QScroller>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The options' rings are #888 (were #AAA, 2.3:1 on white; now 3.5:1, so an option shows as one).
const char* const ContentStyle =
    "QLabel {color: #333; font-size: 15px;}QRadioButton {color: #555; font-size: 13px;}"
    "QRadioButton::indicator::unchecked {border: 2px solid #888}"
    "QRadioButton::indicator::checked {border: 2px solid #888}QGroupBox {border: 0}"
    "BLoad {background: #409; border-radius: 5px}BLoad QLabel {color: #FFF; font-weight: bold}"
    "#question {border-top: 1px dotted #666}#image {border: 1px solid #999}"
    "#feature {color: #555; font-weight: bold; padding-top: 10px; font-size: 14px;}"
    "#result {font-size: 14px; font-weight: bold}#error {color: #B05; font-size: 14px; font-weight: bold}"
    "#head {background: #EEE; border-radius: 3px}";

QLabel* Wrapped(const QString& text, const QString& name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::RichText);
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

const char* Dir(Qt::LayoutDirection direction)
{
    return direction == Qt::LeftToRight ? "ltr" : "rtl";
}
}  // namespace

MExam::MExam(QWidget* parent) : QScrollArea(parent)
{
    now = [] { return QDateTime::currentSecsSinceEpoch(); };
    monotonic = [] {
        static const QElapsedTimer since = [] {
            QElapsedTimer t;
            t.start();
            return t;
        }();
        return since.elapsed();
    };
    random = [] { return QRandomGenerator::global()->generate(); };
    setStyleSheet(QStringLiteral("QScrollArea {background: #FFF}QScrollBar::handle {background: #61D}"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(true);
    setLayoutDirection(Qt::RightToLeft);
    QScroller::grabGesture(viewport(), QScroller::LeftMouseButtonGesture);

    timer = new QLabel(QStringLiteral("00:00:00"), this);
    timer->setObjectName(QStringLiteral("timer"));
    timer->setStyleSheet(QStringLiteral("background: ") + QLatin1String(Palette::ExamTimerVeil)
                         + QStringLiteral("; color: #FFF; font-size: 15px; "
                                        "font-weight: bold; border-radius: 3px"));
    timer->setFixedHeight(34);
    timer->setContentsMargins(15, 0, 15, 0);
    timer->hide();

    attemptTimer = new QTimer(this);
    attemptTimer->setTimerType(Qt::CoarseTimer);
    waitTimer = new QTimer(this);
    waitTimer->setTimerType(Qt::CoarseTimer);
    connect(attemptTimer, &QTimer::timeout, this, [this] { Tick(); });
    connect(waitTimer, &QTimer::timeout, this, [this] { WaitTick(); });
}

MExam::~MExam() = default;

void MExam::resizeEvent(QResizeEvent* e)
{
    QScrollArea::resizeEvent(e);
    PlaceTimer();
}

void MExam::hideEvent(QHideEvent* e)
{
    QScrollArea::hideEvent(e);
    // Leaving the screen (another item opened) makes a pending check late; a minimised
    // window is not leaving it.
    if (!e->spontaneous()) {
        ++generation;
        if (startButton)
            startButton->Busy(false);
    }
}

void MExam::PlaceTimer()
{
    timer->adjustSize();
    timer->move(18, height() - 48);
    timer->raise();
}

void MExam::Show(WExam* item)
{
    if (!item)
        return;
    if (item == exam) {
        ++generation;
        startButton->Busy(false);
        for (WQuestion* q : questions)
            q->Clear();
        show();
        return;
    }
    Build(item);
    show();
    // Leaving a screen ends its countdowns: a wait is worked out again from the store.
    attemptTimer->stop();
    waitTimer->stop();
    attemptTimer->setInterval(tickMs);
    waitTimer->setInterval(tickMs);

    // An attempt an earlier run left unfinished counts as failed when it began; a passed
    // exam keeps no such attempt.
    qint64 failedAt;
    if (exam->passed) {
        ExamRules::ClearStartedAt(exam->mid);
        failedAt = ExamRules::FailedAt(exam->mid);
    } else {
        failedAt = ExamRules::SettleInterrupted(exam->mid);
    }
    const qint64 t = now();
    qint64 remaining = ExamRules::Remaining(failedAt, exam->wait, t);
    const qint64 longest = ExamRules::LongestWait(exam->wait, ExamRules::ServerWaitOf(exam->mid));
    if (remaining > longest) {
        // Written while the clock ran ahead: the wait runs its longest from now, and the stamp
        // says so, so it does not start over at every showing.
        remaining = longest;
        ExamRules::SetFailedAt(exam->mid, t + longest - qint64(exam->wait) * 60);
    }
    if (remaining > 0)
        ShowWaiting(int(qMin<qint64>(remaining, INT_MAX)));
    else
        startButton->show();
}

void MExam::Forget()
{
    ++generation;
    attemptTimer->stop();
    waitTimer->stop();
    timer->hide();
    countdown.reset();
    wait.reset();
    questions.clear();
    delete takeWidget();
    // The widgets went with the content: nothing may reach them any more.
    content = nullptr;
    title = feature = connection = timeOver = waiting = result = nullptr;
    block = nullptr;
    endButton = startButton = nullptr;
    exam = nullptr;
}

void MExam::Build(WExam* item)
{
    timer->hide();
    countdown.reset();
    wait.reset();
    questions.clear();
    delete takeWidget();
    exam = item;
    ++generation;
    const Qt::LayoutDirection ui = CONFS && CONFS->ltr ? Qt::LeftToRight : Qt::RightToLeft;
    setLayoutDirection(ui);

    content = new QWidget;
    content->setStyleSheet(QLatin1String(ContentStyle));
    auto* column = new QVBoxLayout(content);
    // Below the header bar that lies over the screen's top, so the name is never under it.
    column->setContentsMargins(20, 20 + topInset, 20, 20);
    column->setSpacing(5);

    auto* head = new QWidget(content);
    head->setObjectName(QStringLiteral("head"));
    auto* headColumn = new QVBoxLayout(head);
    headColumn->setContentsMargins(20, 20, 20, 20);
    headColumn->setSpacing(0);
    // The name is plain text: whatever it holds is shown as written (not the lower-cased
    // form the search uses), in its own direction.
    const QString name = item->item.name;
    title = Wrapped(QStringLiteral("<div dir='%1' style='font-size: 18px; font-weight: bold; text-align: center'>")
                            .arg(QLatin1String(Dir(ExamRules::TextDirection(name, ui)))) +
                        name.toHtmlEscaped() + QStringLiteral("</div>"),
                    QString(), head);
    headColumn->addWidget(title);
    const QString line =
        ExamRules::PropertyLine(item->passed, item->prerequisite, item->mark, item->Time(), item->wait, ui);
    feature = nullptr;
    if (!line.isEmpty()) {
        // The line's first strong character is an icon glyph, which reads left to right, so
        // the paragraph would take that direction whatever the interface's: the outer block
        // says the interface's direction, the line itself stays as it is.
        feature = Wrapped(QStringLiteral("<div dir='%1'>").arg(QLatin1String(Dir(ui))) + line + QStringLiteral("</div>"),
                          QStringLiteral("feature"), head);
        headColumn->addWidget(feature);
    }
    column->addWidget(head);

    block = new QWidget(content);
    auto* blockColumn = new QVBoxLayout(block);
    blockColumn->setContentsMargins(0, 0, 0, 0);
    blockColumn->setSpacing(0);
    for (int i = 0; i < item->items.size(); ++i) {
        auto* q = new WQuestion(item->items[i], i + 1, dir, ExamRules::Positions(random), ui, block);
        q->setObjectName(i == 0 ? QString() : QStringLiteral("question"));
        q->setAttribute(Qt::WA_StyledBackground);
        questions.append(q);
        blockColumn->addWidget(q);
    }
    block->hide();
    column->addWidget(block);

    endButton = new BLoad(tr("End Exam"), content);
    endButton->hide();
    column->addWidget(endButton);
    startButton = new BLoad(tr("Start Exam"), content);
    startButton->hide();
    column->addWidget(startButton);
    column->addSpacing(5);

    connection = Wrapped(ExamRules::ConnectionText(), QStringLiteral("error"), content);
    timeOver = Wrapped(ExamRules::TimeOverText(), QStringLiteral("error"), content);
    waiting = Wrapped(QString(), QStringLiteral("error"), content);
    result = Wrapped(QString(), QStringLiteral("result"), content);
    for (QLabel* label : {connection, timeOver, waiting, result}) {
        label->hide();
        column->addWidget(label);
    }
    column->addStretch();
    setWidget(content);

    connect(endButton, &BLoad::Clicked, this, [this] { End(); });
    connect(startButton, &BLoad::Clicked, this, [this] { StartAttempt(); });
}

void MExam::StartAttempt()
{
    if (!exam || exam->running || startButton->busy)
        return;
    if (exam->passed || !exam->online || !check) {
        Begin();
        return;
    }
    startButton->Busy(true);
    connection->hide();
    WExam* asked = exam;
    const int asking = generation;
    QPointer<MExam> self(this);
    check(exam->mid, [self, asked, asking](int error, int w) {
        // The answer is for the screen as it was asked from: another exam shown since, the
        // same one shown again, another item opened or the course page rebuilt make it late.
        if (!self || self->generation != asking || self->exam != asked || !self->isVisible())
            return;
        self->startButton->Busy(false);
        if (error != 0) {
            self->connection->show();
            return;
        }
        // A wait of zero or less lets the attempt begin.
        if (w > 0) {
            const qint64 t = self->now();
            ExamRules::SetServerWait(asked->mid, w);
            ExamRules::SetFailedAt(asked->mid, ExamRules::ServerWaitStamp(t, w, asked->wait));
            self->startButton->hide();
            self->ShowWaiting(w);
            return;
        }
        self->Begin();
    });
}

void MExam::Begin()
{
    // A running attempt keeps its answers and its countdown.
    if (!exam || exam->running)
        return;
    for (WQuestion* q : questions)
        q->Clear();
    exam->running = true;
    // Until the attempt ends, its start is kept: killed now, it still counts as failed.
    // Attempts after a pass are practice and never start a wait.
    if (!exam->passed && exam->wait != 0)
        ExamRules::SetStartedAt(exam->mid, now());
    block->show();
    endButton->show();
    result->hide();
    timeOver->hide();
    startButton->hide();
    if (exam->Time() > 0) {
        const int seconds = ExamRules::Seconds(exam->Time());
        timer->setText(ExamRules::Clock(seconds));
        timer->show();
        PlaceTimer();
        countdown = std::make_unique<ExamRules::Countdown>(now(), monotonic(), seconds);
        spokenMinutes = 0;
        attemptTimer->setInterval(tickMs);
        attemptTimer->start();
    }
}

void MExam::Tick()
{
    if (!countdown)
        return;
    bool ended = false;
    timer->setText(countdown->Tick(now(), monotonic(), &ended));
    // Said when the attempt starts and each time the count passes a whole minute (and so at
    // 1 minute), once each, even when a tick comes late.
    const qint64 left = qint64(countdown->seconds) - countdown->Elapsed(now(), monotonic());
    const int minutes = int(std::min<qint64>((left + 59) / 60, INT_MAX));
    if (!ended && left > 0 && minutes != spokenMinutes) {
        spokenMinutes = minutes;
        Announce::Say(this, Spoken::ExamLeft(minutes));
    }
    if (ended) {
        timeOver->show();
        End();
    }
}

void MExam::End()
{
    if (!exam || !exam->running)
        return;
    exam->running = false;
    attemptTimer->stop();
    countdown.reset();
    timer->hide();
    block->hide();
    endButton->hide();
    result->show();

    QList<int> selected;
    QList<QByteArray> ids;
    for (WQuestion* q : questions) {
        selected.append(q->Selected());
        ids.append(q->id);
    }
    const int count = questions.size();
    const int correct = ExamRules::Correct(selected);
    const bool passedNow = ExamRules::Percent(correct, count) >= exam->mark;
    const bool wasPassed = exam->passed;
    result->setText(ExamRules::ResultText(passedNow, correct, count));
    if (!passedNow) {
        if (!wasPassed && exam->wait != 0) {
            // Written with the start's removal in one transaction: should it fail, the kept
            // start still makes the attempt count as failed at the next showing.
            QSqlError error;
            if (!ExamRules::RecordFailure(exam->mid, now(), &error) && storeError)
                storeError(error);
            startButton->hide();
            ShowWaiting(ExamRules::Seconds(exam->wait));
        } else {
            startButton->show();
        }
    } else {
        // The review: the correct options in green.
        block->setStyleSheet(QStringLiteral("#answer {color: ") + QLatin1String(Palette::Passed) + QStringLiteral("}"));
        block->show();
        startButton->hide();
    }
    // A pass ends the kept start (a failure's own time replaced it above).
    if (!wasPassed && passedNow)
        ExamRules::ClearStartedAt(exam->mid);
    // Once passed, attempts are practice: neither sent nor recorded.
    if (!wasPassed && (passedNow || exam->online)) {
        exam->passed = passedNow;
        if (upload)
            upload(ExamRules::ResultBody(exam->mid, correct, ids, selected));
        if (passedNow && passed)
            passed(exam);
    }
    if (ended)
        ended();
}

void MExam::ShowWaiting(int seconds)
{
    waitTimer->stop();
    if (seconds <= 0) {
        // Nothing to wait for (a server's negative wait): the exam may start again.
        wait.reset();
        waiting->hide();
        startButton->show();
        return;
    }
    wait = std::make_unique<ExamRules::Waiting>(seconds);
    waiting->setText(wait->Text());
    waiting->show();
    waitTimer->setInterval(tickMs);
    waitTimer->start();
}

void MExam::WaitTick()
{
    if (!wait)
        return;
    if (!wait->Tick()) {
        waiting->setText(wait->Text());
        return;
    }
    waitTimer->stop();
    wait.reset();
    result->hide();
    timeOver->hide();
    waiting->hide();
    startButton->show();
}
