// A small window that stands in for the main window of the library pages: it implements
// the window's side of the pages (Shell) by recording every call, and holds a sidebar.
// With LibraryFixture the pages run over a real store in a temporary data folder.
#pragma once
#include "TestStore.h"
#include "core/Configs.h"
#include "core/Database.h"
#include "library/CourseFile.h"
#include "library/CourseStore.h"
#include "library/Shell.h"
#include "library/WContent.h"
#include "library/WSide.h"
#include "ui/Icon.h"
#include "ui/WDialog.h"

#include <QAction>
#include <QJsonDocument>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

// Icons and pictures are compiled into a static library; registering them keeps them.
inline void LoadResources()
{
    Q_INIT_RESOURCE(orva);
    if (Icon::Icons.isEmpty())
        Icon::Build();
}

class TestShell : public QWidget, public Shell {
public:
    TestShell()
    {
        resize(700, 700);
        auto* row = new QVBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        side = new WSide(this);
        row->addWidget(side);
    }

    WSide* side;

    QList<WContent*> started;
    QList<WMedia*> removed;
    QList<QPair<QByteArray, QByteArray>> opened;
    QList<QSqlError> dbErrors;
    QStringList calls;   // the page-switching calls in order: Stop, CloseCourse, Idle, ShowSide
    QStringList released;   // ReleaseFiles: "lid cid [mid]" in hex
    int examAsked = 0;
    bool courseOpen = false;
    bool examRunning = false;
    QByteArray lid = QByteArray::fromHex("111111111111111111111111");
    QByteArray cid = QByteArray::fromHex("222222222222222222222222");

    void Start(WContent* item) override { started << item; }
    QList<QPair<WContent*, qint64>> startedAt;   // StartAt: the row and the ms it plays from
    void StartAt(WContent* item, qint64 ms) override { startedAt << qMakePair(item, ms); }
    void Stop(bool, bool) override { calls << QStringLiteral("Stop"); }
    void Remove(WMedia* item) override { removed << item; }
    void ReleaseFiles(const QByteArray& l, const QByteArray& c, const QByteArray& mid) override
    {
        released << QString::fromLatin1(l.toHex() + ' ' + c.toHex() + ' ' + mid.toHex()).trimmed();
    }
    bool ExamActive() override
    {
        ++examAsked;
        return examRunning;
    }
    void Course(const QByteArray& l, const QByteArray& c, bool) override { opened << qMakePair(l, c); }
    bool DbError(const QSqlError& error) override
    {
        if (error.type() == QSqlError::NoError)
            return false;
        dbErrors << error;
        return true;
    }
    // The rows queued for download: id, mid, variant, size, name.
    QList<QVariantList> queued;
    void Queued(int id, const QByteArray& mid, int low, qint64 size, const QString& name) override
    {
        queued << QVariantList{id, mid, low, size, name};
    }
    void Idle() override { calls << QStringLiteral("Idle"); }
    void ShowSide() override { calls << QStringLiteral("ShowSide"); }
    bool CourseOpen() const override { return courseOpen; }
    void CloseCourse() override
    {
        calls << QStringLiteral("CloseCourse");
        courseOpen = false;
    }
    QByteArray OpenLid() const override { return lid; }
    QByteArray OpenCid() const override { return cid; }
};

// A fresh store, the settings and the stand-in window, shown.
struct LibraryFixture {
    TestStore store;
    std::unique_ptr<TestShell> win;

    explicit LibraryFixture(bool ltr = true)
    {
        QVERIFY(Database::Open());
        CONFS = new Configs;
        CONFS->ltr = ltr;
        win = std::make_unique<TestShell>();
        win->show();
        QVERIFY(QTest::qWaitForWindowExposed(win.get()));
    }
    ~LibraryFixture() { win.reset(); }   // before the store frees CONFS
};

// The course key from a small number: 12 bytes.
inline QByteArray Key(int n)
{
    return QByteArray::fromHex("a0a0a0a0a0a0a0a0a0a0a0") + char(n);
}

// Adds a course to the store as a course file would, with a content list and, when last
// is not negative, the time it was opened.
inline void AddCourse(int n, const QString& name, const QString& path, const QByteArray& content = "[]",
                      qint64 last = -1, const QString& desc = QString())
{
    CourseFile f;
    f.lid = Key(n);
    f.cid = Key(n + 100);
    f.tag = QByteArray::fromHex("9a3c51e07b2d48f6");
    f.cpath = QStringLiteral("0123456789abcdef0123456789abcdef0123456") + QString::number(n % 10);
    f.cdomain = QStringLiteral(".cdn.orva.test");
    f.info = QJsonObject{{"name", name}, {"desc", desc}};
    QSqlError error;
    QCOMPARE(int(CourseStore::Add(f, path, &error)), int(CourseStore::AddResult::Added));
    const QByteArray info = QJsonDocument(f.info).toJson(QJsonDocument::Compact);
    QCOMPARE(CourseStore::StoreDocument(f.lid, f.cid, info, content, 1).type(), QSqlError::NoError);
    if (last >= 0)
        QCOMPARE(CourseStore::Opened(f.lid, f.cid, last).type(), QSqlError::NoError);
}

// Rows of one statement, columns joined by "|".
inline QStringList Rows(const QString& sql)
{
    QStringList out;
    QSqlQuery q;
    if (!q.exec(sql))
        return {QStringLiteral("error: ") + q.lastError().text()};
    while (q.next()) {
        QStringList cols;
        for (int i = 0; i < q.record().count(); ++i)
            cols << q.value(i).toString();
        out << cols.join(QLatin1Char('|'));
    }
    return out;
}

// The dialogs open on the window.
inline QList<WDialog*> Dialogs(QWidget* win)
{
    QList<WDialog*> shown;
    for (WDialog* d : win->findChildren<WDialog*>())
        if (d->isVisible())
            shown << d;
    return shown;
}

inline QString MessageOf(WDialog* d)
{
    QStringList texts;
    for (QLabel* l : d->findChildren<QLabel*>())
        if (!l->text().isEmpty())
            texts << l->text();
    return texts.join(QLatin1Char('\n'));
}

inline QStringList ButtonsOf(QWidget* w)
{
    QStringList texts;
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (!b->text().isEmpty())
            texts << b->text();
    return texts;
}

// Clicks the dialog's button with this text; false when there is none.
inline bool Press(WDialog* d, const QString& text)
{
    for (QPushButton* b : d->findChildren<QPushButton*>())
        if (b->text() == text) {
            b->click();
            return true;
        }
    return false;
}

inline QStringList Texts(const QList<QAction*>& actions)
{
    QStringList out;
    for (QAction* a : actions)
        out << a->text();
    return out;
}

inline QAction* ActionOf(const QList<QAction*>& actions, const QString& text)
{
    for (QAction* a : actions)
        if (a->text() == text)
            return a;
    return nullptr;
}

// Puts a test's own chooser into a hook for the length of a scope.
template <class F> class Hook {
public:
    Hook(F& slot, F replacement) : slot(slot), saved(slot) { slot = std::move(replacement); }
    ~Hook() { slot = saved; }
    Hook(const Hook&) = delete;
    Hook& operator=(const Hook&) = delete;

private:
    F& slot;
    F saved;
};

// Runs a click that opens a modal menu, reads the menu's entries and closes it.
template <class Click> QStringList MenuFrom(Click click)
{
    QStringList entries;
    bool seen = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            seen = true;
            entries = Texts(menu->actions());
            menu->close();
        }
    });
    poll.start(20);
    click();
    if (!seen)
        entries << QStringLiteral("(no menu)");
    return entries;
}
