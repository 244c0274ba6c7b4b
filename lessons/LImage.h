// A question's picture: drawn at the full width of the question, its height following the
// picture's proportions (width * picture height / picture width) on every resize.
// GUI thread only.
#pragma once
#include <QLabel>

class LImage : public QLabel {
public:
    // path: a file inside the course's "data" folder (see Markup::DataFile). A file that is
    // missing, too large or not a picture the toolkit reads leaves the label empty: valid()
    // is then false and the screen leaves it out.
    explicit LImage(const QString& path, QWidget* parent = nullptr);
    bool valid() const { return naturalWidth > 0 && naturalHeight > 0; }

    int naturalWidth = 0, naturalHeight = 0;

protected:
    void resizeEvent(QResizeEvent* e) override;
};
