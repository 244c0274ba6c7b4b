// A main window over a fresh store, as start-up builds it, for the window's tests.
#pragma once
#include "TestStore.h"
#include "app/Startup.h"
#include "app/Win.h"
#include "core/Configs.h"
#include "core/Database.h"

#include <QtTest>

#include <memory>

template <class W = Win> struct WinFixture {
    TestStore store;
    std::unique_ptr<W> win;

    explicit WinFixture(bool ltr = true)
    {
        QVERIFY(Database::Open());
        CONFS = new Configs;
        CONFS->ltr = ltr;
        win = std::make_unique<W>();
        QVERIFY(QTest::qWaitForWindowExposed(win.get()));
    }
    ~WinFixture() { win.reset(); }   // before the store closes CONFS
};
