// The dialog class and the database-error report built on it.
#include "TestStore.h"
#include "app/Startup.h"
#include "app/Win.h"
#include "core/Configs.h"
#include "core/Database.h"
#include "ui/WDialog.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTranslator>
#include <QtTest>

namespace {
// Returns the push buttons inside the dialog's child frame named "btns", ordered so that index 0
// is the leftmost button on screen.
QList<QPushButton*> Buttons(QWidget* dialog)
{
    QList<QPushButton*> out = dialog->findChild<QFrame*>("btns")->findChildren<QPushButton*>();
    // findChildren lists buttons in creation order, so sorting by x makes the index follow the
    // visible row instead.
    std::sort(out.begin(), out.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
    return out;
}

// Takes the message label to be the first QLabel without an object name, which keeps named labels
// such as "head" out; returns null when every label is named.
QLabel* MessageLabel(QWidget* dialog)
{
    for (QLabel* l : dialog->findChildren<QLabel*>())
        if (l->objectName().isEmpty())
            return l;
    return nullptr;
}

// Returns the single visible top-level widget of type T; null when none is visible and also when
// two or more are, so a successful call checks that exactly one is up.
template <class T> T* OnlyVisible()
{
    T* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = dynamic_cast<T*>(w); t && t->isVisible()) {
            // A second visible match makes the answer ambiguous, so the search stops without
            // picking either.
            if (found)
                return nullptr;
            found = t;
        }
    return found;
}
}

class TestWDialog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Startup::PrepareApplication(); }
    // Runs after each test and deletes every WDialog still among the top-level widgets, so a
    // dialog left by one test cannot be found by OnlyVisible in the next.
    void cleanup()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (dynamic_cast<WDialog*>(w))
                delete w;
    }

    void buttonsInOrderAndActionRunsAfterClose()
    {
        QStringList ran;
        // QPointer becomes null when the dialog is deleted, so both the action and the later check
        // can look at it without touching freed memory.
        QPointer<WDialog> dialog = new WDialog(nullptr);
        // The action records whether the dialog is still visible when it runs; a bool passed to
        // arg prints as 0 or 1, so "first visible=0" means the dialog was hidden before the action
        // was called.
        dialog->Button("First", [&] { ran << QString("first visible=%1").arg(dialog && dialog->isVisible()); })
            ->Button("Second", {})
            ->Message("Pick one", true);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        QVERIFY(dialog->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(!dialog->findChild<QLabel*>("head")->isVisible());
        // The button row is laid out after showing, through the event loop; waiting until the
        // second button has a positive x makes the position and width checks read the finished
        // layout.
        QTRY_VERIFY(Buttons(dialog).at(1)->x() > 0);
        const QList<QPushButton*> buttons = Buttons(dialog);
        QCOMPARE(buttons.size(), 2);
        QCOMPARE(buttons.at(0)->text(), QStringLiteral("First"));
        QCOMPARE(buttons.at(1)->text(), QStringLiteral("Second"));
        // One pixel of difference is allowed for a leftover pixel when the row's width is split
        // between two buttons.
        QVERIFY(qAbs(buttons.at(0)->width() - buttons.at(1)->width()) <= 1);   // they share the row
        buttons.at(0)->click();
        QCOMPARE(ran, QStringList{"first visible=0"});
        QTRY_VERIFY(dialog.isNull());   // freed after the click

        // Button and Message both return the dialog, so the whole set-up chains into one
        // expression.
        QPointer<WDialog> second = (new WDialog(nullptr))->Button("Only", {})->Message("x", true);
        Buttons(second).at(0)->click();   // an empty action just closes
        QTRY_VERIFY(second.isNull());
    }

    void heightFitsTheMessage()
    {
        // The height is fixed to the laid-out message plus the button row's allowance, so the
        // whole message shows however long it is.
        auto* shortOne = (new WDialog(nullptr))->Button("OK", {})->Message("Short", true);
        auto* longOne = (new WDialog(nullptr))->Button("OK", {})->Message(QString("word ").repeated(200), true);
        for (WDialog* d : {shortOne, longOne}) {
            QLabel* label = MessageLabel(d);
            QVERIFY(label->wordWrap());
            // Equal minimum and maximum heights mean the height is fixed, not left to the layout.
            QCOMPARE(d->minimumHeight(), d->maximumHeight());
            QVERIFY(label->height() >= 80);
            // heightForWidth gives the height the wrapped text needs at the label's present width;
            // the label may be resized later, hence the wait.
            QTRY_VERIFY(label->height() >= label->heightForWidth(label->width()));
        }
        // A one-word message stays at the label's 80-pixel floor, so the dialog is 80 + 41 = 121
        // pixels tall.
        QCOMPARE(shortOne->height(), 80 + 41);
        QVERIFY(longOne->height() > shortOne->height() + 100);
        // The stored text is the message inside a div, unchanged, with the trailing space of the
        // last "word " kept.
        QCOMPARE(MessageLabel(longOne)->text(), "<div>" + QString("word ").repeated(200) + "</div>");
    }

    void dragByMessageMovesButNotByButton()
    {
        auto* dialog = (new WDialog(nullptr))->Button("OK", {})->Message("Drag me", true);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        // Events go through the window system path, so presses reach the widget under the
        // pointer and propagate as they would for a user.
        QWindow* window = dialog->windowHandle();
        auto drag = [&](QWidget* from, QPoint by) {
            // The press point is 5, 5 inside the source widget, expressed in dialog coordinates,
            // so the press lands on that widget.
            const QPoint at = from->mapTo(dialog, QPoint(5, 5));
            // The release target is fixed in screen coordinates before the move and mapped back
            // afterwards, so the release happens where the pointer went even though the window has
            // moved under it.
            const QPoint target = window->mapToGlobal(at + by);
            QTest::mousePress(window, Qt::LeftButton, {}, at);
            QTest::mouseMove(window, at + by);
            QTest::qWait(20);   // the window's new position arrives queued
            QTest::mouseRelease(window, Qt::LeftButton, {}, window->mapFromGlobal(target));
        };
        const QPoint start = dialog->pos();
        // Dragging from the message by (30, 20) should move the dialog by the same offset.
        drag(MessageLabel(dialog), QPoint(30, 20));
        QTRY_COMPARE(dialog->pos(), start + QPoint(30, 20));   // geometry changes arrive queued
        drag(Buttons(dialog).at(0), QPoint(0, 80));   // the button takes the press (released off it)
        // Gives any queued move time to arrive before checking that nothing moved.
        QTest::qWait(50);
        QCOMPARE(dialog->pos(), start + QPoint(30, 20));
    }

    void centredOnParentWindow()
    {
        QWidget top;
        top.setGeometry(100, 100, 800, 500);
        auto* child = new QWidget(&top);
        child->setGeometry(10, 10, 50, 50);
        top.show();
        // The dialog's parent is a small child widget, yet its centre must match the centre of
        // that child's top-level window, compared in screen coordinates.
        WDialog dialog(child);
        QCOMPARE(dialog.mapToGlobal(dialog.rect().center()), top.mapToGlobal(top.rect().center()));
    }

    void dbErrorReportsOnlyRealErrors()
    {
        TestStore store;
        QVERIFY(Database::Open());
        CONFS = new Configs;
        QTranslator english;
        // The English translation from resources makes the compared texts the English strings.
        QVERIFY(english.load(":/qm/English"));
        QCoreApplication::installTranslator(&english);
        Win win;

        // A default QSqlError holds no error, so DbError returns false and shows nothing.
        QVERIFY(!win.DbError(QSqlError()));
        QVERIFY(!OnlyVisible<WDialog>());

        QVERIFY(win.DbError(QSqlError("no such table: courses", "statement failed", QSqlError::StatementError)));
        auto* dialog = OnlyVisible<WDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        // The 2 is QSqlError::StatementError's numeric value; the message ends with the driver
        // text, the constructor's first argument, after a line break.
        QVERIFY(MessageLabel(dialog)->text().startsWith("<div>An error 2 occurred while accessing the database."));
        QVERIFY(MessageLabel(dialog)->text().endsWith("<br>no such table: courses</div>"));
        QCOMPARE(Buttons(dialog).size(), 1);
        QCOMPARE(Buttons(dialog).at(0)->text(), QStringLiteral("Reset the Program"));
        QCoreApplication::removeTranslator(&english);
    }

    // "Reset the Program" keeps the store it was shown for (moved aside, unchanged), makes a
    // new one with the courses that could be read, says how many came back and under which
    // name the old file is kept, and restarts the program from its button.
    void resetKeepsTheStoreAndSaysWhatCameBack()
    {
        TestStore store;
        QVERIFY(Database::Open());
        CONFS = new Configs;
        QSqlQuery q;
        // One licence and one course with path "/c" give the reset one course to recover and
        // count.
        QVERIFY(q.exec("INSERT INTO licences (lid, user, info) VALUES ('L', '{}', '{}')"));
        QVERIFY(q.exec("INSERT INTO courses (lid, cid, data, info, path, sync) VALUES ('L', 'C', '[]', '{}', '/c', 0)"));
        // Ends the statement before the window and the reset work on the database.
        q.finish();
        const QString marker = store.Home() + "/restarted";
        const QString script = store.Home() + "/relaunch.sh";
        QFile sh(script);
        QVERIFY(sh.open(QIODevice::WriteOnly));
        // The relaunch script only creates the marker file, so a restart shows up as that file
        // existing.
        sh.write(QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(marker).toUtf8());
        sh.close();
        // Owner execute permission lets the script be run as a program.
        sh.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // relaunchProgram is static; it is set before the window exists and cleared at the end so
        // later tests do not run the script.
        Configs::relaunchProgram = script;
        QTranslator english;
        QVERIFY(english.load(":/qm/English"));
        QCoreApplication::installTranslator(&english);
        Win win;
        // The store as the reset finds it: the window's start writes to it too.
        QFile before(Database::FilePath());
        QVERIFY(before.open(QIODevice::ReadOnly));
        const QByteArray bytes = before.readAll();
        before.close();

        QVERIFY(win.DbError(QSqlError("database disk image is malformed", "", QSqlError::StatementError)));
        // The first button of the error dialog starts the reset; the dialog that appears next is
        // the report.
        Buttons(OnlyVisible<WDialog>()).at(0)->click();
        // OnlyVisible yields null while two dialogs are visible, so its success also means the
        // error dialog has gone away.
        QTRY_VERIFY(OnlyVisible<WDialog>());
        auto* dialog = OnlyVisible<WDialog>();
        // The old store is kept in the store folder under a name matching kv5@*.db, and exactly
        // one such file must exist.
        const QStringList kept = QDir(store.Folder()).entryList({"kv5@*.db"}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        QFile aside(store.Folder() + "/" + kept.first());
        QVERIFY(aside.open(QIODevice::ReadOnly));
        // Byte equality with the file read before the error shows the old store was moved aside
        // unchanged.
        QVERIFY(aside.readAll() == bytes);
        // This query runs on the default connection, now the new store, and must find the course
        // with path "/c".
        QSqlQuery check("SELECT lid, cid, path FROM courses");
        QVERIFY(check.next());
        QCOMPARE(check.value(2).toString(), QStringLiteral("/c"));
        // The count of 1 comes from the single course row inserted above; the full text is printed
        // if the check fails.
        QVERIFY2(MessageLabel(dialog)->text().startsWith("<div>1 courses came back from the damaged database"),
                 qPrintable(MessageLabel(dialog)->text()));
        QVERIFY(MessageLabel(dialog)->text().contains("\"" + kept.first() + "\""));
        QCOMPARE(Buttons(dialog).size(), 1);
        QCOMPARE(Buttons(dialog).at(0)->text(), QStringLiteral("Restart the Program"));
        Buttons(dialog).at(0)->click();
        // The script runs outside the test's own code path, so the marker's appearance is waited
        // for.
        QTRY_VERIFY(QFile::exists(marker));
        QCoreApplication::removeTranslator(&english);
        Configs::relaunchProgram.clear();
    }
};

// QTEST_MAIN supplies main with a QApplication; the moc include is needed because the Q_OBJECT
// class is defined in this file.
QTEST_MAIN(TestWDialog)
#include "tst_wdialog.moc"
