// Every button of the window that shows only an icon (header, control bar, sidebar page
// headers, list rows) carries a name for assistive tools and a tooltip, both in the
// interface language. The window is walked as those tools see it, through the toolkit's
// accessibility interface, with a course list entry, a course page and a download row in it.
#include "tst_win.h"
#include "library/CourseFile.h"
#include "library/CourseStore.h"
#include "library/WSide.h"
#include "downloads/SDownloads.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QJsonArray>
#include <QJsonObject>
#include <QTranslator>

namespace {
// Where a widget sits, for the failure message: its class and object names up to the window.
QString Path(QObject* o)
{
    QStringList parts;
    for (; o; o = o->parent())
        parts.prepend(QString::fromLatin1(o->metaObject()->className())
                      + (o->objectName().isEmpty() ? QString() : "#" + o->objectName()));
    return parts.join('/');
}

// The icon-only buttons found under the interface, each with its accessible name.
void Walk(QAccessibleInterface* node, QList<QPair<QAbstractButton*, QString>>* out)
{
    if (!node)
        return;
    if (node->role() == QAccessible::Button)
        if (auto* button = qobject_cast<QAbstractButton*>(node->object()))
            if (button->text().trimmed().isEmpty() && !button->icon().isNull())
                *out << qMakePair(button, node->text(QAccessible::Name));
    for (int i = 0; i < node->childCount(); ++i)
        Walk(node->child(i), out);
}

bool ArabicScript(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.script() == QChar::Script_Arabic; });
}
}

class TestAccessible : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { Startup::PrepareApplication(); }

    void iconButtonsHaveNames_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "English";
        QTest::newRow("Farsi") << "Farsi";
    }
    void iconButtonsHaveNames()
    {
        QFETCH(QString, language);
        QTranslator catalog;
        QVERIFY(catalog.load(":/qm/" + language));
        QCoreApplication::installTranslator(&catalog);
        WinFixture<> f(language == "English");
        Win* win = f.win.get();

        // A course in the list, its page with rows of each kind, and a download row.
        CourseFile file;
        file.lid = QByteArray(12, 'l');
        file.cid = QByteArray(12, 'c');
        file.tag = "ab";
        file.cpath = QString(40, 'a');
        file.info = QJsonObject{{"name", "Course"}};
        QSqlError error;
        QCOMPARE(CourseStore::Add(file, f.store.Home() + "/c", &error), CourseStore::AddResult::Added);
        win->side->Home();
        const QJsonArray content{
            QJsonObject{{"type", "seg"}, {"stat", 1}, {"name", "One"}},
            QJsonObject{{"type", "vid"}, {"stat", 1}, {"_id", "00000000000000000000000a"}, {"name", "V"},
                        {"time", 4000}, {"size", QJsonArray{10, 0}}, {"cdn", QJsonArray{1}}},
            QJsonObject{{"type", "txt"}, {"stat", 1}, {"_id", "00000000000000000000000b"}, {"name", "T"}},
            QJsonObject{{"type", "exm"}, {"stat", 1}, {"_id", "00000000000000000000000c"}, {"name", "X"}}};
        win->side->ShowCourse(QDir(f.store.Home() + "/c"), QJsonObject{{"name", "Course"}}, content, QJsonObject{});
        win->downloads->Append(1, file.lid, file.cid, QByteArray(12, 'a'), 0, 10, "V");

        QList<QPair<QAbstractButton*, QString>> buttons;
        Walk(QAccessible::queryAccessibleInterface(win), &buttons);
        QVERIFY(buttons.size() >= 10);   // the walk reached the header, bar and pages
        QStringList nameless;
        for (const auto& [button, name] : buttons) {
            const bool ok = !name.isEmpty() && !button->toolTip().isEmpty()
                            && (language == "English" ? !ArabicScript(name) : ArabicScript(name));
            if (!ok)
                nameless << Path(button) + " name=\"" + name + "\" tip=\"" + button->toolTip() + "\"";
        }
        QVERIFY2(nameless.isEmpty(), qPrintable(nameless.join('\n')));
        QCoreApplication::removeTranslator(&catalog);
    }
};

QTEST_MAIN(TestAccessible)
#include "tst_accessible.moc"
