// A question's picture: as wide as the question, its height following the picture's
// proportions (width * picture height / picture width) on every resize, but never taller than
// maxHeight; a picture that would be is drawn narrower, centred, in its proportions. (A tall
// narrow picture at the question's width would otherwise need a scaled copy of hundreds of
// megabytes at each resize.) GUI thread only.
#pragma once
#include <QLabel>
#include <QPixmap>

class LImage : public QLabel {
public:
    static constexpr int maxHeight = 1200;

    // path: a file inside the course's "data" folder (see Markup::DataFile). A file that is
    // missing, too large or not a picture of an allowed format (core/Picture.h) leaves the label
    // empty: valid() is then false and the screen leaves it out.
    explicit LImage(const QString& path, QWidget* parent = nullptr);
    bool valid() const { return naturalWidth > 0 && naturalHeight > 0; }

    // The size a picture of this natural size is drawn at in a label this wide (pixels).
    static QSize Shown(int naturalWidth, int naturalHeight, int width);

    int naturalWidth = 0, naturalHeight = 0;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    QPixmap picture, scaled;   // the picture; its copy at the size last drawn
};
