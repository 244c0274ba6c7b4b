// The still picture laid over the player: a course cover or an audio lesson's picture,
// drawn square in the middle over a blurred, stretched copy of itself. GUI thread only.
#pragma once
#include <QDir>
#include <QFrame>
#include <QPixmap>

class MImage : public QFrame {
public:
    explicit MImage(QWidget* parent);

    // Shows the named picture from the picture folder; hides the panel when the name is
    // empty or one the image fetch refuses, or the file is missing, not a regular file inside
    // the folder, or unreadable.
    void Show(const QString& name);

    // Where the blurred copy and the picture go in a panel of w by h pixels.
    struct Layout {
        QRect backdrop, picture;
    };
    static Layout Place(int w, int h);

    QDir folder;   // the open course's "data" folder

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QPixmap picture, blurred;
};
