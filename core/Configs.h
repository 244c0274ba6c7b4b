// The program's settings: one object (CONFS) filled from the `configs` table over built-in
// defaults at start-up. Fields are named after their keys and read directly. Only the GUI
// thread writes them; engine threads read them without locking when a lesson opens or a
// filter is rebuilt, so a change takes effect at the next such point.
//
// Stored values are bytes: numbers and bools as decimal digits, texts in the local 8-bit
// encoding. Writes (Update) store one key and never touch the fields; the setters below
// change the field and store it.
#pragma once
#include <QByteArray>
#include <functional>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QSqlQuery>
#include <QString>

class Configs {
public:
    // Defaults, then every known key of the table; unknown keys are ignored. A stored value
    // the program would never write is corrected as it is read, and the correction stored:
    // a language outside the build's list becomes its first, numbers are clamped to their
    // controls' ranges, the sample type and rate to the settings page's items, and the
    // audio switches to 0 or 1.
    Configs();

    // The rate steps the rate control offers (rate = step * 0.1 + 0.5: 0.5x to 4.0x).
    static constexpr int minRate = 0, maxRate = 35;
    // The audio output choices of the settings page; rate 0 is automatic.
    static QStringList SampleTypes();
    static QList<int> SampleRates();

    bool Update(const QString& key, const QByteArray& val);
    bool Update(const QString& key, const QString& val);
    bool Update(const QString& key, int val);

    void Lang(QString lang);
    void Quality(int q);
    void DlTill(int h);
    // Deletes the database file, starts a new instance of the program and quits this one.
    // Course folders and media files are left alone.
    static void Reset();
    // Starts a new instance of the program and quits this one (the store stays as it is),
    // through quit when it is set: the window's normal close, which stores what playback
    // holds in memory.
    static void Restart();
    static std::function<void()> quit;
    // The program Reset starts; empty means this executable (tests point it elsewhere).
    static QString relaunchProgram;

    QString plang;                              // interface language; empty: not chosen yet
    bool ppause = false;                        // pause while the window is inactive
    bool pcont = true;                          // resume lessons where they were left
    bool pnext = true;                          // the next lesson follows the one that ended
    int prate = 5;                              // rate = prate * 0.1 + 0.5
    bool pratea = false;                        // the fast-rate notice was acknowledged
    int pgain = 50;                             // volume in percent
    int pcache = 2;                             // read-ahead while fetching, MiB (1..100)
    int dlfrom = -1;                            // night-download window start hour; -1 off
    int dltill = 0;                             // window end hour (dlfrom + 1 .. 24)
    bool vlow = false;                          // prefer low-complexity files (Quality Low)
    // Quality Auto: the link and the machine choose the variant; "vlow" then only says which
    // of Normal and Low the user had. Stored as "vauto"; when that key was never stored, a
    // stored "vlow" = 1 (an explicit Low) keeps Low, anything else starts in Auto.
    bool vauto = true;
    bool vhwd = false;                          // hardware decoding choice
    bool vgpu = false;                          // draw video with OpenGL
    int vquality = 1;                           // 1 high, 2 medium, 3 low
    int vcaption = 1;                           // caption size: 0 small, 1 medium, 2 large
    QString adevice = QStringLiteral("Default Output Device");
    int arate = 0;                              // output sample rate, 0 automatic
    QString asample = QStringLiteral("Auto");   // Auto, Float, Int16, Int32, UInt8
    int amono = 0;                              // 1: mix down to one channel
    int aamp = 0;                               // 1: amplify (volume factor (aamp + 1) * gain)

    bool ltr = false;                           // interface runs left-to-right; never stored

private:
    void Correct(const QHash<QString, QString>& stored);

    QSqlQuery query;   // one statement object for loading and every write
};
