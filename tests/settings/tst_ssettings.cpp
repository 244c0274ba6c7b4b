// The settings page over a real store and a real download list: its controls in order with
// the stored values, each control writing its key at once (the buffer only on release), the
// download window applied at construction and on every change, the restart offer after a
// language change, the database reset offer, and the help link.
#include "Browser.h"
#include "TestStore.h"
#include "core/Configs.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "downloads/SDownloads.h"
#include "media/AudioFormat.h"
#include "player/WSlider.h"
#include "settings/SSettings.h"
#include "settings/SettingsRules.h"
#include "ui/BButton.h"
#include "ui/WDialog.h"

#include <QAudioDeviceInfo>
#include <QAudioOutput>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QSqlQuery>
#include <QTranslator>
#include <QtTest>

#include <memory>

namespace {

// The stored value of a key; empty when there is no row.
QString Stored(const QString& key)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT val FROM configs WHERE key=?"));
    q.addBindValue(key);
    return q.exec() && q.next() ? QString::fromLocal8Bit(q.value(0).toByteArray()) : QString();
}

QStringList Items(const QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

using Rows = QList<QPair<QString, QString>>;

// A store with the given rows, its settings loaded, a download list and the page on it.
struct Page {
    TestStore store;
    std::unique_ptr<SDownloads> list;
    std::unique_ptr<SSettings> page;

    explicit Page(const Rows& rows = {})
    {
        QVERIFY(Database::Open());
        {
            Configs seed;
            for (const auto& row : rows)
                QVERIFY(seed.Update(row.first, row.second.toLocal8Bit()));
        }
        CONFS = new Configs;
        list = std::make_unique<SDownloads>();
        page = std::make_unique<SSettings>(list.get());
    }
    ~Page()
    {
        page.reset();
        list.reset();
    }

    // The one dialog the page opened, with its buttons' texts.
    static WDialog* Dialog(QStringList* buttons)
    {
        const auto dialogs = QApplication::topLevelWidgets();
        for (QWidget* w : dialogs)
            if (auto* d = dynamic_cast<WDialog*>(w); d && d->isVisible()) {
                for (QPushButton* b : d->findChildren<QPushButton*>())
                    *buttons << b->text();
                return d;
            }
        return nullptr;
    }
};

}  // namespace

class TestSSettings : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Q_INIT_RESOURCE(orva); }

    void cleanup()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (dynamic_cast<WDialog*>(w))
                delete w;
    }

    // The window's rules: Till offers from + 1 to 24; the end is held to from + 1 .. 24;
    // only 0..23 turn the window on; "Auto" is rate 0.
    void rules()
    {
        QCOMPARE(SettingsRules::TillHours(22), (QStringList{"23", "24"}));
        QCOMPARE(SettingsRules::TillHours(23), QStringList{"24"});
        QCOMPARE(SettingsRules::TillHours(0).size(), 24);
        QCOMPARE(SettingsRules::Till(22, 6), 23);
        QCOMPARE(SettingsRules::Till(3, 10), 10);
        QCOMPARE(SettingsRules::Till(3, 99), 24);
        QCOMPARE(SettingsRules::Till(23, 0), 24);
        QVERIFY(SettingsRules::WindowOn(0) && SettingsRules::WindowOn(23));
        QVERIFY(!SettingsRules::WindowOn(-1) && !SettingsRules::WindowOn(24) && !SettingsRules::WindowOn(-7));
        QCOMPARE(SettingsRules::RateValue("Auto"), 0);
        QCOMPARE(SettingsRules::RateValue("44100"), 44100);
        QCOMPARE(SettingsRules::RateText(0), QStringLiteral("Auto"));
        QCOMPARE(SettingsRules::RateText(8000), QStringLiteral("8000"));
    }

    // Every control of the page, in order, with its section headings, showing the stored
    // values; the audio devices are the platform's that the player opens by name, after the
    // default entry.
    void controlsInOrder()
    {
        Page p(Rows{{"pcont", "0"}, {"ppause", "1"}, {"pcache", "7"}, {"vlow", "1"}, {"vgpu", "1"}, {"vquality", "2"},
                {"asample", "Int16"}, {"arate", "22050"}, {"amono", "1"}, {"aamp", "0"}});
        QStringList rows;
        for (int i = 0; i < p.page->form->rowCount(); ++i) {
            QLayoutItem* label = p.page->form->itemAt(i, QFormLayout::LabelRole);
            QLayoutItem* field = p.page->form->itemAt(i, QFormLayout::FieldRole);
            QLayoutItem* span = p.page->form->itemAt(i, QFormLayout::SpanningRole);
            QWidget* w = span ? span->widget() : field->widget();
            QString row = label ? qobject_cast<QLabel*>(label->widget())->text() + ": " : QString();
            if (auto* l = qobject_cast<QLabel*>(w))
                row += (l->objectName() == "sect" ? "# " : "") + l->text();
            else if (auto* c = qobject_cast<QCheckBox*>(w))
                row += QString(c->isChecked() ? "[x] " : "[ ] ") + c->text();
            else if (auto* b = qobject_cast<QComboBox*>(w))
                row += "<" + b->currentText() + (b->isEnabled() ? ">" : "> disabled");
            else if (auto* s = dynamic_cast<WSlider*>(w))
                row += QString::number(s->minimum()) + ".." + QString::number(s->maximum()) + " @" + QString::number(s->value());
            else if (auto* r = qobject_cast<QPushButton*>(w))
                row += "(" + r->text() + ")";
            else
                row += QString::number(p.page->quality->checkedId());
            rows << row;
        }
        const QStringList expected{
            "# General Settings", "Language: <English>", "[ ] Continue Playback On Video Start",
            "[x] Pause and Resume on Window Focus", "[x] Play next lesson automatically", "# Night Download", "From: <Off>", "Till: <Off> disabled",
            "<div>Application must be open during this period.</div>", "# Network Settings", "Buffer 7MB: 1..100 @7",
            "Lesson Quality: <Quality Low>", "# Video Settings", "[x] Render Video Using GPU", "Quality: 2",
            "Caption size: <Medium>",
            "# Audio Settings", "Output: <Default Output Device>", "Sample Type: <Int16>", "Sample Rate: <22050>",
            "[x] Mono Audio", "[ ] Amplify Audio", "(Reset Application Database)"};
        // The English catalog is not installed in this test: the keys show.
        QStringList keys = expected;
        keys.replaceInStrings("Continue Playback On Video Start", "Continue Playback")
            .replaceInStrings("Pause and Resume on Window Focus", "Pause on Focus Lost")
            .replaceInStrings("Play next lesson automatically", "Play Next")
            .replaceInStrings("Application must be open during this period.", "Dl Warn.")
            .replaceInStrings("Output:", "Device:")
            .replaceInStrings("Caption size:", "Caption Size:")
            .replaceInStrings("Reset Application Database", "Reset Database");
        QCOMPARE(rows, keys);
        QCOMPARE(p.page->reset->objectName(), QStringLiteral("reset"));
        QCOMPARE(p.page->title->text(), QStringLiteral("Settings"));

        QStringList devices{"Default Output Device"};
        for (const QAudioDeviceInfo& info : QAudioDeviceInfo::availableDevices(QAudio::AudioOutput))
            if (info.realm() == "default" && !devices.contains(info.deviceName()))
                devices << info.deviceName();
        QCOMPARE(Items(p.page->device), devices);
        QCOMPARE(Items(p.page->sample), (QStringList{"Auto", "Float", "Int16", "Int32", "UInt8"}));
        QCOMPARE(Items(p.page->rate).size(), 10);
        QCOMPARE(Items(p.page->fromBox).size(), 25);
        // Headings: the first with no top margin, the others 15.
        const auto sections = p.page->findChildren<QLabel*>("sect");
        QCOMPARE(sections.size(), 5);
        QCOMPARE(sections[0]->contentsMargins(), QMargins(0, 0, 0, 5));
        QCOMPARE(sections[1]->contentsMargins(), QMargins(0, 15, 0, 5));
        QCOMPARE(p.page->language->layoutDirection(), Qt::LeftToRight);
    }

    // The stored window at construction: off switches the list off and writes nothing; an
    // hour is applied as if chosen, the end held after the start.
    void windowAtStart_data()
    {
        QTest::addColumn<QString>("dlfrom");
        QTest::addColumn<QString>("dltill");
        QTest::addColumn<QString>("fromShown");
        QTest::addColumn<QStringList>("tillItems");
        QTest::addColumn<QString>("tillShown");
        QTest::addColumn<int>("listFrom");
        QTest::addColumn<int>("listTill");
        QTest::addColumn<QString>("storedTill");
        QTest::addColumn<QString>("storedFrom");   // a start the page never writes is stored corrected
        QTest::newRow("22 to 6: till 23") << "22" << "6" << "22" << QStringList{"23", "24"} << "23" << 22 << 23 << "23"
                                          << "22";
        QTest::newRow("3 to 10") << "3" << "10" << "3" << SettingsRules::TillHours(3) << "10" << 3 << 10 << "10" << "3";
        QTest::newRow("off") << "-1" << "5" << "Off" << QStringList{"Off"} << "Off" << -1 << 5 << "5" << "-1";
        QTest::newRow("out of range: off") << "31" << "5" << "Off" << QStringList{"Off"} << "Off" << -1 << 5 << "5"
                                           << "-1";
        QTest::newRow("end past midnight") << "20" << "30" << "20" << QStringList{"21", "22", "23", "24"} << "24" << 20
                                           << 24 << "24" << "20";
    }
    void windowAtStart()
    {
        QFETCH(QString, dlfrom);
        QFETCH(QString, dltill);
        QFETCH(QString, fromShown);
        QFETCH(QStringList, tillItems);
        QFETCH(QString, tillShown);
        QFETCH(int, listFrom);
        QFETCH(int, listTill);
        QFETCH(QString, storedTill);
        Page p(Rows{{"dlfrom", dlfrom}, {"dltill", dltill}});
        QCOMPARE(p.page->fromBox->currentText(), fromShown);
        QCOMPARE(Items(p.page->tillBox), tillItems);
        QCOMPARE(p.page->tillBox->currentText(), tillShown);
        QCOMPARE(p.page->tillBox->isEnabled(), listFrom != -1);
        QCOMPARE(p.list->from, listFrom);
        QCOMPARE(p.list->till, listTill);
        QCOMPARE(p.list->off->isHidden(), listFrom != -1);
        QCOMPARE(Stored("dltill"), storedTill);
        QTEST(Stored("dlfrom"), "storedFrom");   // the page itself rewrites nothing at construction
        QCOMPARE(p.page->from, listFrom);
    }

    // Choosing hours: 23 leaves Till the single item 24; Off disables Till but keeps its
    // items and the stored end, and switches the list off; an hour again re-enables it; a
    // Till choice stores the end and hands the window over.
    void windowChanges()
    {
        Page p(Rows{{"dltill", "2"}});
        p.page->fromBox->setCurrentText("23");
        QCOMPARE(Items(p.page->tillBox), QStringList{"24"});
        QCOMPARE(p.page->tillBox->currentText(), QStringLiteral("24"));
        QCOMPARE(Stored("dlfrom"), QStringLiteral("23"));
        QCOMPARE(Stored("dltill"), QStringLiteral("24"));
        QCOMPARE(CONFS->dlfrom, 23);
        QCOMPARE(CONFS->dltill, 24);
        QCOMPARE(p.list->from, 23);
        QCOMPARE(p.list->till, 24);

        p.page->fromBox->setCurrentText("Off");
        QVERIFY(!p.page->tillBox->isEnabled());
        QCOMPARE(Items(p.page->tillBox), QStringList{"24"});
        QCOMPARE(Stored("dlfrom"), QStringLiteral("-1"));
        QCOMPARE(Stored("dltill"), QStringLiteral("24"));
        QCOMPARE(p.list->from, -1);
        QVERIFY(!p.list->off->isHidden());
        QCOMPARE(p.page->from, -1);

        p.page->fromBox->setCurrentText("5");
        QVERIFY(p.page->tillBox->isEnabled());
        QCOMPARE(Items(p.page->tillBox), SettingsRules::TillHours(5));
        QCOMPARE(p.page->tillBox->currentText(), QStringLiteral("24"));   // the larger of 24 and 6
        p.page->tillBox->setCurrentText("9");
        QCOMPARE(Stored("dltill"), QStringLiteral("9"));
        QCOMPARE(CONFS->dltill, 9);
        QCOMPARE(p.list->from, 5);
        QCOMPARE(p.list->till, 9);
        QVERIFY(p.list->off->isHidden());
    }

    // Dragging the buffer slider moves the label only; the release stores "pcache".
    void bufferOnRelease()
    {
        Page p;
        QCOMPARE(p.page->bufferLabel->text(), QStringLiteral("Buffer 2MB"));
        p.page->buffer->setSliderDown(true);
        p.page->buffer->setSliderPosition(40);
        p.page->buffer->setSliderPosition(57);
        QCOMPARE(p.page->bufferLabel->text(), QStringLiteral("Buffer 57MB"));
        QCOMPARE(Stored("pcache"), QString());
        QCOMPARE(CONFS->pcache, 2);
        p.page->buffer->setSliderDown(false);
        QCOMPARE(Stored("pcache"), QStringLiteral("57"));
        QCOMPARE(CONFS->pcache, 57);
        QVERIFY(p.page->bufferLabel->width() >= 70);
        QVERIFY(p.page->bufferLabel->width() >= p.page->bufferLabel->fontMetrics().horizontalAdvance("Buffer 99MB"));
    }

    // The page shows every value the store holds and can set any other: a device that is
    // not there now stays the chosen one until another (the default too) is chosen, the
    // largest buffer shows as it is, and stored values the program never writes arrive
    // corrected (the boxes find them).
    void showsAndSetsWhatIsStored()
    {
        Page p({{"adevice", "Gone Headset"}, {"pcache", "100"}, {"arate", "-1"}, {"asample", "Double"},
                {"amono", "2"}, {"plang", "Farsi-XX"}});
        QCOMPARE(p.page->device->currentText(), QStringLiteral("Gone Headset"));
        QCOMPARE(p.page->buffer->value(), 100);
        QCOMPARE(p.page->bufferLabel->text(), QStringLiteral("Buffer 100MB"));
        QVERIFY(p.page->bufferLabel->width() >= p.page->bufferLabel->fontMetrics().horizontalAdvance("Buffer 100MB"));
        QCOMPARE(p.page->rate->currentText(), QStringLiteral("Auto"));
        QCOMPARE(p.page->sample->currentText(), QStringLiteral("Auto"));
        QVERIFY(p.page->mono->isChecked());
        QCOMPARE(CONFS->amono, 1);
        QCOMPARE(p.page->language->currentText(), CONFS->plang);
        QVERIFY(App::Languages().contains(CONFS->plang));
        p.page->device->setCurrentIndex(0);
        QCOMPARE(Stored("adevice"), QStringLiteral("Default Output Device"));
        QCOMPARE(CONFS->adevice, QStringLiteral("Default Output Device"));
    }

    // Each control writes its field and its key at once.
    void controlsWrite()
    {
        Page p;
        const auto click = [](QAbstractButton* b) { b->click(); };
        p.page->show();
        click(p.page->cont);
        QCOMPARE(Stored("pcont"), QStringLiteral("0"));
        QVERIFY(!CONFS->pcont);
        click(p.page->pause);
        QCOMPARE(Stored("ppause"), QStringLiteral("1"));
        QVERIFY(CONFS->ppause);
        click(p.page->playNext);
        QCOMPARE(Stored("pnext"), QStringLiteral("0"));
        QVERIFY(!CONFS->pnext);
        // Quality: Low and Normal are "vlow" as before; Auto is a key of its own and leaves
        // "vlow" as the user had it.
        QVERIFY(CONFS->vauto);
        QCOMPARE(p.page->variant->currentIndex(), 0);
        p.page->variant->setCurrentIndex(2);
        QCOMPARE(Stored("vlow"), QStringLiteral("1"));
        QCOMPARE(Stored("vauto"), QStringLiteral("0"));
        QVERIFY(CONFS->vlow && !CONFS->vauto);
        p.page->variant->setCurrentIndex(0);
        QCOMPARE(Stored("vauto"), QStringLiteral("1"));
        QCOMPARE(Stored("vlow"), QStringLiteral("1"));
        QVERIFY(CONFS->vauto);
        p.page->variant->setCurrentIndex(1);
        QCOMPARE(Stored("vlow"), QStringLiteral("0"));
        QVERIFY(!CONFS->vlow && !CONFS->vauto);
        p.page->variant->setCurrentIndex(2);
        click(p.page->gpu);
        QCOMPARE(Stored("vgpu"), QStringLiteral("1"));
        QVERIFY(CONFS->vgpu);
        click(p.page->mono);
        QCOMPARE(Stored("amono"), QStringLiteral("1"));
        QCOMPARE(CONFS->amono, 1);
        click(p.page->amp);
        click(p.page->amp);
        QCOMPARE(Stored("aamp"), QStringLiteral("0"));
        QCOMPARE(CONFS->aamp, 0);
        click(p.page->quality->button(3));
        QCOMPARE(Stored("vquality"), QStringLiteral("3"));
        QCOMPARE(CONFS->vquality, 3);
        click(p.page->quality->button(2));
        QCOMPARE(CONFS->vquality, 2);

        p.page->rate->setCurrentText("44100");
        QCOMPARE(Stored("arate"), QStringLiteral("44100"));
        p.page->rate->setCurrentText("Auto");
        QCOMPARE(Stored("arate"), QStringLiteral("0"));
        QCOMPARE(CONFS->arate, 0);
        p.page->sample->setCurrentText("Float");
        QCOMPARE(Stored("asample"), QStringLiteral("Float"));
        QCOMPARE(CONFS->asample, QStringLiteral("Float"));
        if (p.page->device->count() > 1) {
            const QString other = p.page->device->itemText(1);
            p.page->device->setCurrentIndex(1);
            QCOMPARE(Stored("adevice"), other);
            QCOMPARE(CONFS->adevice, other);
        }
    }

    // Every device the box offers is the one the player then opens: choosing it stores the
    // name, the player's choice for that setting is the device of that name (the system's
    // default for the default entry), and that device opens and takes sound. Devices the
    // player would not open by name (other realms) are not offered.
    void everyOfferedDeviceIsTheOnePlayed()
    {
        Page p;
        const QStringList offered = Items(p.page->device);
        QCOMPARE(offered.value(0), QStringLiteral("Default Output Device"));
        QVERIFY2(offered.size() >= 2, qPrintable(offered.join(", ")));   // the null sink at least
        QCOMPARE(QStringList(offered).removeDuplicates(), 0);
        QStringList openable;
        for (const QAudioDeviceInfo& info : QAudioDeviceInfo::availableDevices(QAudio::AudioOutput))
            if (info.realm() == "default")
                openable << info.deviceName();
        for (const QAudioDeviceInfo& info : QAudioDeviceInfo::availableDevices(QAudio::AudioOutput))
            if (!openable.contains(info.deviceName()))
                QVERIFY2(!offered.contains(info.deviceName()), qPrintable(info.deviceName()));

        for (int i = offered.size() - 1; i >= 0; --i) {
            const QString& name = offered.at(i);
            p.page->device->setCurrentIndex(i);
            QCOMPARE(Stored("adevice"), name);
            QCOMPARE(CONFS->adevice, name);
            const QAudioDeviceInfo chosen = ChooseAudioDevice(CONFS->adevice);
            QVERIFY2(!chosen.isNull(), qPrintable(name));
            if (i == 0) {
                QCOMPARE(chosen.deviceName(), QAudioDeviceInfo::defaultOutputDevice().deviceName());
            } else {
                QCOMPARE(chosen.deviceName(), name);
                QCOMPARE(chosen.realm(), QStringLiteral("default"));
            }
            // The device opens in its preferred format and plays a tenth of a second.
            const QAudioFormat format = chosen.preferredFormat();
            QAudioOutput out(chosen, format);
            QIODevice* sink = out.start();
            QVERIFY2(sink, qPrintable(name));
            const QByteArray silence(format.bytesForDuration(100000), '\0');
            qint64 written = 0;
            QElapsedTimer clock;
            clock.start();
            while (written < silence.size() && clock.elapsed() < 5000) {
                written += std::max<qint64>(0, sink->write(silence.constData() + written, silence.size() - written));
                QTest::qWait(5);
            }
            QCOMPARE(written, qint64(silence.size()));
            QTRY_VERIFY(out.processedUSecs() > 0);
            QCOMPARE(out.error(), QAudio::NoError);
            out.stop();
        }
    }

    // The wheel over a combo box or the slider scrolls the page and changes no setting.
    void wheelScrollsThePage()
    {
        Page p;
        p.page->resize(350, 300);
        p.page->show();
        QVERIFY(QTest::qWaitForWindowExposed(p.page.get()));
        for (QWidget* w : std::initializer_list<QWidget*>{p.page->rate, p.page->buffer}) {
            const int before = p.page->scroll->verticalScrollBar()->value();
            QWheelEvent wheel(QPointF(5, 5), w->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(w, &wheel);
            QVERIFY(p.page->scroll->verticalScrollBar()->value() > before);
        }
        QCOMPARE(p.page->rate->currentText(), QStringLiteral("Auto"));
        QCOMPARE(p.page->buffer->value(), 2);
        QCOMPARE(Stored("arate"), QString());
    }

    // Every text of the page is in the interface language: the hour boxes' "Off", the audio
    // boxes' "Auto", the buffer's unit and the reset button; and no two settings share a
    // name (English has "Lesson Quality" and "Quality" apart).
    void textsInEveryLanguage_data()
    {
        QTest::addColumn<QString>("language");
        for (const char* language : {"English", "Farsi", "Kurdi", "Arabic"})
            QTest::newRow(language) << QString::fromLatin1(language);
    }
    void textsInEveryLanguage()
    {
        QFETCH(QString, language);
        QTranslator catalog;
        QVERIFY(catalog.load(":/qm/" + language));
        QVERIFY(QCoreApplication::installTranslator(&catalog));
        {
            Page p;
            p.page->show();
            const bool english = language == "English";
            const QString off = p.page->fromBox->itemText(0), tillOff = p.page->tillBox->itemText(0);
            const QString autoRate = p.page->rate->itemText(0), autoSample = p.page->sample->itemText(0);
            QCOMPARE(off, QCoreApplication::translate("SSettings", "Off"));
            QCOMPARE(tillOff, off);
            QCOMPARE(autoRate, QCoreApplication::translate("SSettings", "Auto"));
            QCOMPARE(autoSample, autoRate);
            QCOMPARE(off == "Off", english);
            QCOMPARE(autoRate == "Auto", english);
            QCOMPARE(p.page->bufferLabel->text().endsWith("MB"), english);
            QVERIFY(p.page->bufferLabel->text().contains("2"));

            // The boxes still mean what they say: "Off" switches the window off, "Auto" is 0.
            p.page->fromBox->setCurrentIndex(3);
            QCOMPARE(CONFS->dlfrom, 2);
            p.page->fromBox->setCurrentText(off);
            QCOMPARE(CONFS->dlfrom, -1);
            QVERIFY(!p.page->tillBox->isEnabled());
            p.page->rate->setCurrentIndex(2);
            p.page->rate->setCurrentIndex(0);
            QCOMPARE(Stored("arate"), QStringLiteral("0"));
            p.page->sample->setCurrentIndex(1);
            p.page->sample->setCurrentIndex(0);
            QCOMPARE(Stored("asample"), QStringLiteral("Auto"));

            const auto name = [&](QWidget* field) {
                auto* label = qobject_cast<QLabel*>(p.page->form->labelForField(field));
                return label ? label->text() : QString();
            };
            const QString lessonQuality = name(p.page->variant);
            const QString pictureQuality = name(p.page->quality->button(1)->parentWidget());
            QVERIFY(!lessonQuality.isEmpty() && !pictureQuality.isEmpty());
            QVERIFY2(lessonQuality != pictureQuality, qPrintable(lessonQuality));

            p.page->reset->click();
            QStringList buttons;
            QVERIFY(Page::Dialog(&buttons));
            QCOMPARE(buttons.size(), 2);
            QCOMPARE(buttons[1] == "Reset DB", false);
            QCOMPARE(buttons[1], QCoreApplication::translate("SSettings", "Reset DB"));
            cleanup();
        }
        // The next lesson's countdown names its unit in every language.
        const QString next = QCoreApplication::translate("MNext", "Next %1 In %2");
        QVERIFY2(next != "Next %1 In %2" && next.indexOf("%2") < next.size() - 2, qPrintable(next));
        QCoreApplication::removeTranslator(&catalog);
    }

    // A new language is stored and a restart is offered: "Later" only closes the offer.
    void languageOffer()
    {
        Page p;
        p.page->show();
        p.page->language->addItem("Farsi");   // this build lists one language
        p.page->language->setCurrentText("Farsi");
        QCOMPARE(Stored("plang"), QStringLiteral("Farsi"));
        QCOMPARE(CONFS->plang, QStringLiteral("Farsi"));
        QStringList buttons;
        WDialog* dialog = Page::Dialog(&buttons);
        QVERIFY(dialog);
        QCOMPARE(buttons, (QStringList{"Later", "Restart"}));
        QCOMPARE(dialog->parentWidget(), p.page.get());
        dialog->findChildren<QPushButton*>().first()->click();
        QVERIFY(!dialog->isVisible());
        QCOMPARE(Stored("plang"), QStringLiteral("Farsi"));
    }

    // The reset offer: Cancel changes nothing; "Reset DB" deletes the database file and
    // starts the program anew.
    void resetOffer()
    {
        Page p(Rows{{"pgain", "80"}});
        p.page->show();
        const QString db = p.store.Folder() + "/kv5.db";
        const QString marker = p.store.Home() + "/restarted";
        const QString script = p.store.Home() + "/relaunch.sh";
        QFile sh(script);
        QVERIFY(sh.open(QIODevice::WriteOnly));
        sh.write(QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(marker).toUtf8());
        sh.close();
        sh.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        Configs::relaunchProgram = script;

        p.page->reset->click();
        QStringList buttons;
        WDialog* dialog = Page::Dialog(&buttons);
        QVERIFY(dialog);
        QCOMPARE(buttons, (QStringList{"Cancel", "Reset DB"}));
        dialog->findChildren<QPushButton*>().first()->click();
        QCoreApplication::processEvents();
        QVERIFY(QFile::exists(db));
        QCOMPARE(Stored("pgain"), QStringLiteral("80"));
        QVERIFY(!QFile::exists(marker));

        cleanup();
        p.page->reset->click();
        buttons.clear();
        dialog = Page::Dialog(&buttons);
        QVERIFY(dialog);
        dialog->findChildren<QPushButton*>().last()->click();
        QTRY_VERIFY(!QFile::exists(db));
        QTRY_VERIFY(QFile::exists(marker));
        Configs::relaunchProgram.clear();
    }

    // The help button opens the settings help page of the help site.
    void help()
    {
        Browser browser;
        QDesktopServices::setUrlHandler("https", &browser, "Open");
        Page p;
        QCOMPARE(p.page->help->toolTip(), QStringLiteral("Settings Help"));
        QCOMPARE(p.page->help->size(), QSize(30, 30));
        p.page->help->click();
        QDesktopServices::unsetUrlHandler("https");
        QCOMPARE(browser.opened, QList<QUrl>{QUrl("https://" + App::HelpHost() + "/player/help/setting")});
    }
};

QTEST_MAIN(TestSSettings)
#include "tst_ssettings.moc"
