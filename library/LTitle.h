// A page title that shows where it is cut: when the header row leaves it less room than its
// text needs, it draws the text cut at the right with an ellipsis instead of clipping it.
// Names arrive already shortened to the shared measure, which is still wider than a narrow
// sidebar in the title's font. text() keeps what was set. Plain text only. GUI thread.
#pragma once
#include <QLabel>

class LTitle : public QLabel {
public:
    explicit LTitle(QWidget* parent = nullptr);

    // The text as drawn at the label's current width.
    QString Shown() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
