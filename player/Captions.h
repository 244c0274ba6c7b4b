// The caption control of the player screen: which caption languages the playing lesson has,
// whether captions show and in which language, the "CC" button's menu, the key C, and the
// playing time that picks the cues for the picture (MCaption) and the transcript pane
// (WTranscript).
//
// Captions are off until the learner turns them on. The choice (on or off, and the language)
// is stored per course (CaptionChoice); a course without a choice of its own starts with the
// learner's latest choice when the lesson has that language. The transcript follows the
// chosen language, also while captions are off on the picture (then the language chosen
// last, or the lesson's first one).
//
// The time: a video lesson's pictures carry it (Frame, called as each picture goes on
// screen, so a cue changes with the picture it belongs to, at any speed and after seeks);
// an audio lesson has only the decoder's whole seconds (Second), between which a timer
// carries the time on at the playing speed. GUI thread only.
#pragma once

#include "core/WebVtt.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPair>
#include <QStringList>
#include <QTimer>
#include <QVector>

class MCaption;
class QAction;
class QActionGroup;
class QDir;
class QMenu;
class QPushButton;
class QWidget;
class WTranscript;

class Captions : public QObject {
    Q_OBJECT

public:
    // view: the player screen (the key C works while its window is active).
    Captions(QWidget* view, MCaption* overlay, WTranscript* pane, QPushButton* button);

    // The caption files of a lesson in a course folder: language and full path, for every
    // "<fileId>.<lang>.vtt" there with a valid language; in the order of `order` (the
    // document's list) first, the rest by name.
    using Files = QVector<QPair<QString, QString>>;
    static Files Find(const QDir& folder, const QString& fileId, const QStringList& order = {});
    // The menu's name of a language: its own name for itself, then the tag when unknown.
    static QString LanguageName(const QString& tag);

    // A media lesson has started; lid and cid name its course.
    void Lesson(const QByteArray& lid, const QByteArray& cid, const Files& files, bool audioOnly);
    // No media lesson open: nothing to show, the button hidden.
    void Close();
    // The key C: captions on in the language chosen last (else the first one), or off.
    void Toggle();
    // Shows captions in lang, or turns them off when lang is empty. Stored for the course.
    void Choose(const QString& lang);
    void ShowTranscript(bool show);

    void Frame(qint64 ms);              // a video picture of this time is on screen
    void Second(int second, bool jumped);   // the decoder reached this second (audio clock)
    void Rate(double rate);             // the playing speed, for the audio clock

    QStringList languages;   // of the open lesson
    QString lang;            // chosen last; empty: none yet
    bool shown = false;      // captions on the picture
    bool audioOnly = false;
    bool transcriptShown = false;
    WebVtt::Track track;     // the transcript's language
    QString trackLang;
    bool problem = false;    // the track's file or some of its cues could not be read
    qint64 now = -1;         // the time last shown, ms

    QMenu* menu;
    QAction* off;
    QAction* transcript;

signals:
    void Seek(int seconds);
    void PaneChanged();   // the transcript pane was shown or hidden

private:
    void At(qint64 ms);
    void Load(const QString& language);
    void Menu();
    void Store();

    MCaption* overlay;
    WTranscript* pane;
    QPushButton* button;
    QActionGroup* group;
    Files files;
    QByteArray lid, cid;
    bool videoClock = false;
    qint64 anchorMs = 0;
    QElapsedTimer sinceAnchor;
    QTimer audioTick;
    double rate = 1.0;
    // What At showed last, so that a picture that changes nothing costs one look-up.
    QVector<int> lastActive;
    bool lastOnPicture = false;
    bool dirty = true;
};
