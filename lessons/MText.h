// The text lesson screen: a read-only rich-text browser over the whole player area, made
// once by the main window and put into the player view's stack. It shows one lesson at a
// time (Show) and fits the lesson's pictures to its width whenever it is resized.
//
// The browser loads nothing by itself: its document answers every load with nothing but
// the pictures Markup::LessonImage gives (files of the open course's "data" folder): no
// style sheets, nothing remote, no file by another way (a plain browser's document would
// read any file a source names, whole); a link opens in the
// system browser only when it is http or https (Markup::Open); a link to an anchor of the
// lesson scrolls to it. GUI thread only.
#pragma once
#include <QList>
#include <QTextBrowser>

class MText : public QTextBrowser {
public:
    explicit MText(QWidget* parent = nullptr);

    // Replaces the document with the lesson (TextLesson::Html and Shape), shows the browser
    // and fits the pictures. name: the lesson's display name, plain text; body: its markup;
    // data: the course's "data" folder.
    void Show(const QString& name, const QString& body, const QString& data);

    // Builds the shown lesson again, through the same checks as Show, when that now gives a
    // different document: a picture that was still being fetched when the lesson opened (and
    // so was left out) has arrived. The reader's place is kept. Returns true when the
    // document changed; with no lesson shown, or nothing new, nothing happens.
    bool Refresh();

    // Fits the pictures to the current width (TextLesson::Fit), then, for a real event, lets
    // the browser resize as usual. Show calls it with null.
    void resizeEvent(QResizeEvent* e) override;

    QList<int> images;   // positions of the lesson's pictures, in document order
    QString data;        // the open lesson's "data" folder

private:
    void Load(const QString& html);

    QString name, body;  // the shown lesson, as Show got it
    QString shown;       // the markup it was built from (TextLesson::Html)
};
