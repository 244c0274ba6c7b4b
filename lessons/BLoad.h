// "Start Exam" and "End Exam": a flat button with a caption and a small spinner. While busy
// (the exam check runs) the spinner turns and clicks are ignored. GUI thread only.
#pragma once
#include <QFrame>

class QLabel;
class WLoad;

class BLoad : public QFrame {
    Q_OBJECT   // the exam screen's style sheet selects it by its class name

public:
    explicit BLoad(const QString& caption, QWidget* parent = nullptr);

    void Busy(bool on);
    bool busy = false;
    QLabel* caption;
    WLoad* spinner;

signals:
    void Clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
};
