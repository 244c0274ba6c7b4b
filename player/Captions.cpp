#include "player/Captions.h"
#include "core/CaptionChoice.h"
#include "player/MCaption.h"
#include "player/WTranscript.h"

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>

namespace {
// Far above any real caption file (about 50 KB an hour); a larger file is not read.
constexpr qint64 kMaxFile = 32 * 1024 * 1024;
}

Captions::Captions(QWidget* view, MCaption* overlay, WTranscript* pane, QPushButton* button)
    : QObject(view), menu(new QMenu(view)), overlay(overlay), pane(pane), button(button), group(new QActionGroup(this))
{
    group->setExclusive(true);
    // Owned here: the menu is cleared (and its own actions deleted) each time it opens.
    off = new QAction(tr("Captions Off"), this);
    off->setCheckable(true);
    group->addAction(off);
    transcript = new QAction(tr("Transcript"), this);
    transcript->setCheckable(true);
    connect(transcript, &QAction::toggled, this, &Captions::ShowTranscript);
    connect(off, &QAction::triggered, this, [this] { Choose(QString()); });
    connect(button, &QPushButton::clicked, this, [this, button] {
        Menu();
        const QSize size = menu->sizeHint();
        menu->popup(button->mapToGlobal(QPoint(0, -size.height())));
    });
    // Anywhere in the window; a text field keeps the letter for itself.
    auto* key = new QShortcut(QKeySequence(Qt::Key_C), view, nullptr, nullptr, Qt::WindowShortcut);
    connect(key, &QShortcut::activated, this, &Captions::Toggle);
    connect(pane, &WTranscript::Seek, this, [this](qint64 ms) { emit Seek(int(ms / 1000)); });
    audioTick.setInterval(40);
    connect(&audioTick, &QTimer::timeout, this, [this] {
        if (!sinceAnchor.isValid())
            return;
        // Never past the next whole second: it comes from the decoder, or playback paused.
        At(anchorMs + std::min<qint64>(999, qint64(sinceAnchor.elapsed() * rate)));
    });
}

Captions::Files Captions::Find(const QDir& folder, const QString& fileId, const QStringList& order)
{
    Files found;
    if (WebVtt::FileName(fileId, QStringLiteral("en")).isEmpty())
        return found;
    const QStringList names = folder.entryList({fileId + QStringLiteral(".*.vtt")}, QDir::Files | QDir::Readable, QDir::Name);
    QStringList langs;
    for (const QString& name : names) {
        const QString tag = name.mid(fileId.size() + 1).chopped(4);
        if (WebVtt::FileName(fileId, tag) == name)
            langs << tag;
    }
    QStringList ordered;
    for (const QString& tag : order)
        if (langs.contains(tag) && !ordered.contains(tag))
            ordered << tag;
    for (const QString& tag : langs)
        if (!ordered.contains(tag))
            ordered << tag;
    for (const QString& tag : ordered)
        found.append({tag, folder.absoluteFilePath(WebVtt::FileName(fileId, tag))});
    return found;
}

QString Captions::LanguageName(const QString& tag)
{
    const QLocale locale(tag);
    // An unknown tag gives the "C" locale, whose name says nothing about the tag.
    const QString base = tag.section(QLatin1Char('-'), 0, 0).toLower();
    if (locale.language() == QLocale::C || !locale.name().startsWith(base))
        return tag;
    QString name = locale.nativeLanguageName();
    if (!tag.contains(QLatin1Char('-'))) {
        // A bare language: the name most of its territories give it ("English", "español"),
        // not the one of its default territory ("American English").
        QHash<QString, int> votes;
        for (const QLocale& l : QLocale::matchingLocales(locale.language(), QLocale::AnyScript, QLocale::AnyCountry))
            ++votes[l.nativeLanguageName()];
        int best = votes.value(name);   // a tie keeps the default territory's name ("فارسی")
        for (auto it = votes.cbegin(); it != votes.cend(); ++it)
            if (!it.key().isEmpty() && it.value() > best) {
                best = it.value();
                name = it.key();
            }
    }
    if (name.isEmpty())
        return tag;
    name[0] = name[0].toUpper();
    if (tag.contains(QLatin1Char('-')) && !locale.nativeCountryName().isEmpty())
        name += QStringLiteral(" (") + locale.nativeCountryName() + QLatin1Char(')');
    return name;
}

void Captions::Lesson(const QByteArray& courseLid, const QByteArray& courseCid, const Files& lessonFiles, bool audio)
{
    lid = courseLid;
    cid = courseCid;
    files = lessonFiles;
    audioOnly = audio;
    videoClock = false;
    sinceAnchor.invalidate();
    now = -1;
    languages.clear();
    for (const auto& f : files)
        languages << f.first;

    CaptionChoice::Choice choice = CaptionChoice::Read(lid, cid);
    if (!choice.known) {
        // A course of its own choice-less: the learner's latest choice, if this lesson has it.
        choice = CaptionChoice::Latest();
        if (!languages.contains(choice.lang))
            choice = {};
    }
    lang = choice.lang;
    shown = choice.shown && languages.contains(lang);
    const QString listed = languages.contains(lang) ? lang : languages.value(0);
    trackLang.clear();
    Load(listed);
    button->setVisible(!languages.isEmpty());
    if (pane->isVisible() != transcriptShown) {
        pane->setVisible(transcriptShown);
        emit PaneChanged();
    }
    if (audioOnly)
        audioTick.start();
    else
        audioTick.stop();
    At(0);
}

void Captions::Close()
{
    audioTick.stop();
    sinceAnchor.invalidate();
    languages.clear();
    files.clear();
    track = {};
    trackLang.clear();
    problem = false;
    dirty = true;
    lastActive.clear();
    overlay->Show({});
    pane->Set(track, false);
    button->hide();
    menu->hide();
    // The pane waits for the next media lesson; the learner's wish to see it stays.
    if (pane->isVisible()) {
        pane->hide();
        emit PaneChanged();
    }
}

void Captions::Load(const QString& language)
{
    if (language == trackLang && !trackLang.isEmpty())
        return;
    trackLang = language;
    track = {};
    problem = false;
    dirty = true;
    for (const auto& f : files) {
        if (f.first != language)
            continue;
        QFile file(f.second);
        if (file.size() > kMaxFile || !file.open(QIODevice::ReadOnly)) {
            problem = true;
            break;
        }
        track = WebVtt::Parse(file.readAll());
        problem = !track.valid || !track.problems.isEmpty();
        break;
    }
    pane->Set(track, problem);
}

void Captions::Toggle()
{
    if (languages.isEmpty())
        return;
    Choose(shown ? QString() : languages.contains(lang) ? lang : languages.first());
}

void Captions::Choose(const QString& language)
{
    if (!language.isEmpty() && !languages.contains(language))
        return;
    shown = !language.isEmpty();
    if (shown) {
        lang = language;
        Load(language);
    }
    Store();
    dirty = true;
    At(std::max<qint64>(0, now));
}

void Captions::Store()
{
    CaptionChoice::Write(lid, cid, {true, shown, lang});
}

void Captions::ShowTranscript(bool show)
{
    if (transcriptShown == show)
        return;
    transcriptShown = show;
    transcript->setChecked(show);
    pane->setVisible(show);
    emit PaneChanged();
    dirty = true;
    At(std::max<qint64>(0, now));
}

void Captions::Menu()
{
    // Rebuilt each time it opens: the lesson's languages and the current choice.
    for (QAction* a : group->actions())
        if (a != off)
            delete a;
    menu->clear();   // takes off and transcript out, deletes nothing else left
    menu->addAction(off);
    off->setChecked(!shown);
    for (const QString& tag : languages) {
        QAction* a = menu->addAction(LanguageName(tag));
        a->setCheckable(true);
        a->setChecked(shown && tag == lang);
        a->setData(tag);
        group->addAction(a);
        connect(a, &QAction::triggered, this, [this, tag] { Choose(tag); });
    }
    menu->addSeparator();
    menu->addAction(transcript);
}

void Captions::Frame(qint64 ms)
{
    videoClock = true;
    At(ms);
}

void Captions::Second(int second, bool /*jumped*/)
{
    if (videoClock || second < 0)
        return;
    anchorMs = qint64(second) * 1000;
    sinceAnchor.start();
    At(anchorMs);
}

void Captions::Rate(double r)
{
    rate = r > 0 ? r : 1.0;
}

void Captions::At(qint64 ms)
{
    now = ms;
    QVector<int> active = WebVtt::ActiveAt(track, ms);
    const bool onPicture = shown && trackLang == lang;
    // Most pictures change nothing: the same cues stay.
    if (active == lastActive && onPicture == lastOnPicture && !dirty)
        return;
    dirty = false;
    lastOnPicture = onPicture;
    lastActive = active;
    if (onPicture) {
        QVector<WebVtt::Cue> cues;
        cues.reserve(active.size());
        for (int k : active)
            cues.append(track.cues[k]);
        overlay->Show(cues);
    } else {
        overlay->Show({});
    }
    pane->Current(active);
}
