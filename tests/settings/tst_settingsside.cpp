// The settings page in the window: the sidebar's settings button shows it, its back button
// leads to the course list, and the stored download window reaches the download list when
// the window is built.
#include "../app/tst_win.h"
#include "downloads/SDownloads.h"
#include "library/SCourses.h"
#include "library/WSide.h"
#include "settings/SSettings.h"
#include "ui/BButton.h"

#include <QPushButton>
#include <QtTest>

class TestSettingsSide : public QObject {
    Q_OBJECT
private slots:
    void shownFromTheSidebar()
    {
        TestStore store;
        QVERIFY(Database::Open());
        {
            Configs seed;
            QVERIFY(seed.Update("dlfrom", 22));
            QVERIFY(seed.Update("dltill", 6));
        }
        CONFS = new Configs;
        CONFS->ltr = true;
        auto win = std::make_unique<Win>();
        QVERIFY(QTest::qWaitForWindowExposed(win.get()));
        auto* page = dynamic_cast<SSettings*>(win->side->settings);
        QVERIFY(page);
        QCOMPARE(page->downloads, win->downloads);
        QCOMPARE(win->downloads->from, 22);
        QCOMPARE(win->downloads->till, 23);
        QCOMPARE(CONFS->dltill, 23);

        QVERIFY(win->side->courses->setting->isVisibleTo(win->side->courses));
        win->side->courses->setting->click();
        QVERIFY(page->isVisible());
        QVERIFY(!win->side->courses->isVisible());
        page->back->click();
        QVERIFY(!page->isVisible());
        win.reset();
    }
};

QTEST_MAIN(TestSettingsSide)
#include "tst_settingsside.moc"
