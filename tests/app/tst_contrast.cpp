// Readable colours, measured as the learner sees them. Each page of the window is put on a
// real screen with the application's style sheet and its widgets' own styles, in every
// interface language; the window is grabbed as painted, and for every visible text widget
// the colour of its text is compared with the background painted behind it (the WCAG 2.x
// contrast ratio: 4.5:1 for text, 3:1 for large text and for icons). A widget that holds the
// keyboard focus must show a ring of 3:1 against what surrounds it.
//
// With ORVA_CONTRAST_SHOTS set to a folder, every page is also saved there as a picture.
#include "tst_win.h"
#include "downloads/SDownloads.h"
#include "downloads/WDownload.h"
#include "lessons/BLoad.h"
#include "lessons/MExam.h"
#include "lessons/WQuestion.h"
#include "library/CourseDocument.h"
#include "library/CourseFile.h"
#include "library/CourseStore.h"
#include "library/SAdd.h"
#include "library/SCourse.h"
#include "library/SCourses.h"
#include "library/WContent.h"
#include "library/WSPane.h"
#include "library/WSegment.h"
#include "library/WCourse.h"
#include "library/WSide.h"
#include "player/MError.h"
#include "player/WMain.h"
#include "ui/BButton.h"
#include "ui/WDialog.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolTip>
#include <QTranslator>

#include <algorithm>
#include <cmath>

namespace {
// Relative luminance of an sRGB colour.
double Luminance(QRgb c)
{
    const auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

double Ratio(QRgb a, QRgb b)
{
    const double x = Luminance(a), y = Luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

QString Hex(QRgb c)
{
    return QColor(c).name();
}

// Where a widget sits, for the failure message: its class and object names up to the window,
// and its text.
QString Path(QWidget* w)
{
    QStringList parts;
    for (QObject* o = w; o; o = o->parent())
        parts.prepend(QString::fromLatin1(o->metaObject()->className())
                      + (o->objectName().isEmpty() ? QString() : "#" + o->objectName()));
    QString text;
    if (auto* l = qobject_cast<QLabel*>(w))
        text = l->text();
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
        text = b->text().isEmpty() ? b->toolTip() : b->text();
    else if (auto* e = qobject_cast<QLineEdit*>(w))
        text = e->text().isEmpty() ? e->placeholderText() : e->text();
    else if (auto* c = qobject_cast<QComboBox*>(w))
        text = c->currentText();
    text.remove(QRegularExpression("<[^>]*>"));
    return parts.join('/') + " \"" + text.left(40).simplified() + "\"";
}

// How often each colour occurs in a picture.
QHash<QRgb, int> Census(const QImage& image)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000];
    return counts;
}

QRgb Dominant(const QHash<QRgb, int>& counts)
{
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most || (it.value() == most && it.key() < best))
            best = it.key(), most = it.value();
    return best;
}

// The colour that stands out most from the background: the ink of text or of an icon.
// Colours seen once are left out (a stray antialiased pixel is not ink).
QRgb Farthest(const QHash<QRgb, int>& counts, QRgb background)
{
    QRgb best = background;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() >= 2 && Ratio(it.key(), background) > Ratio(best, background))
            best = it.key();
    return best;
}

bool Near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= 24 && std::abs(qGreen(a) - qGreen(b)) <= 24
           && std::abs(qBlue(a) - qBlue(b)) <= 24;
}

// WCAG's large text: 24 px, or 18.66 px and bold.
bool Large(const QFont& font)
{
    const double px = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96 / 72;
    return px >= 24 || (font.weight() >= QFont::Bold && px >= 18.66);
}

struct Finding {
    QWidget* source;
    QString widget;
    double ratio;
    double needed;
    QRgb ink, background;
};

// The text colour the widget's palette (set by the style sheet) paints with, and whether the
// widget shows text at all; icon-only widgets have none.
bool TextInk(QWidget* w, QRgb* ink)
{
    if (auto* l = qobject_cast<QLabel*>(w)) {
        if (l->text().trimmed().isEmpty())
            return false;
        *ink = l->palette().color(l->foregroundRole()).rgb();
        return true;
    }
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        if (b->text().trimmed().isEmpty())
            return false;
        *ink = b->palette().color(b->foregroundRole()).rgb();
        return true;
    }
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        if (!e->text().isEmpty())
            *ink = e->palette().color(QPalette::Text).rgb();
        else if (!e->placeholderText().isEmpty())
            *ink = e->palette().color(QPalette::PlaceholderText).rgb();
        else
            return false;
        return true;
    }
    if (auto* c = qobject_cast<QComboBox*>(w)) {
        *ink = c->palette().color(QPalette::Text).rgb();
        return !c->currentText().isEmpty();
    }
    return false;
}

bool ShowsIcon(QWidget* w)
{
    if (auto* l = qobject_cast<QLabel*>(w)) {
        // Small pictures only: the logo and lesson pictures are artwork, not icons.
        const QPixmap p = l->pixmap(Qt::ReturnByValue);
        return l->text().isEmpty() && !p.isNull() && p.width() <= 100 && p.height() <= 100;
    }
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->text().trimmed().isEmpty() && !b->icon().isNull();
    return false;
}

// Every visible text and icon widget under top, measured in the grab of top.
QList<Finding> Measure(QWidget* top)
{
    QCoreApplication::processEvents();
    const QImage shot = top->grab().toImage();
    QList<Finding> found;
    QList<QWidget*> widgets = top->findChildren<QWidget*>();
    widgets.prepend(top);
    for (QWidget* w : widgets) {
        if (!w->isVisible() || w->window() != top)
            continue;
        // A mark faded on purpose shows a control that does nothing now (a section that cannot
        // fold while its lesson plays); inactive controls need no contrast.
        if (auto* fade = qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect()); fade && fade->isEnabled()
                                                                                   && fade->opacity() < 0.9)
            continue;
        QRgb palette = 0;
        const bool text = TextInk(w, &palette);
        if (!text && !ShowsIcon(w))
            continue;
        QRect seen = w->visibleRegion().boundingRect().translated(w->mapTo(top, QPoint(0, 0)));
        // A button with a picture and a text: the text is measured without the picture.
        if (auto* b = qobject_cast<QAbstractButton*>(w); b && text && !b->icon().isNull()) {
            const int cut = b->iconSize().width() + 4;
            if (b->layoutDirection() == Qt::RightToLeft)
                seen.setRight(seen.right() - cut);
            else
                seen.setLeft(seen.left() + cut);
        }
        if (seen.width() < 4 || seen.height() < 4)
            continue;   // scrolled out of view or covered
        // A text cut by the edge of its scroll area may show only the part above or below its
        // glyphs; it is measured where it shows whole.
        if (text && w->visibleRegion().boundingRect().height() < w->height())
            continue;
        const QHash<QRgb, int> counts = Census(shot.copy(seen));
        QRgb background = Dominant(counts);
        QRgb ink = Farthest(counts, background);
        // The palette's colour when the widget paints with it: antialiasing of thin strokes
        // rarely reaches the full ink. Inline colours of rich text are found in the pixels.
        if (text) {
            bool painted = false;
            for (auto it = counts.cbegin(); it != counts.cend() && !painted; ++it)
                painted = it.key() != background && Near(it.key(), palette);
            if (painted)
                ink = palette;
        }
        if (ink == background) {
            const QRgb behind = Farthest(counts, background);
            if (behind != background) {
                // Big text on a varied backdrop (a gradient): the ink itself is the most
                // frequent colour; what lies behind it is the colour farthest from it.
                background = behind;
            } else {
                // One colour only. A text widget in view was painted, so its text is in the
                // background's colour: invisible, 1:1. An icon may be a picture still loading.
                if (text)
                    found << Finding{w, Path(w), 1.0, Large(w->font()) ? 3.0 : 4.5, palette, background};
                continue;
            }
        }
        // Behind text on a gradient no one colour dominates: of the colours about as frequent
        // as the most frequent one, the one that stands out least from the ink counts.
        const int most = counts.value(background);
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (it.value() * 2 >= most && !Near(it.key(), ink) && Ratio(ink, it.key()) < Ratio(ink, background))
                background = it.key();
        const double needed = !text || Large(w->font()) ? 3.0 : 4.5;
        found << Finding{w, Path(w), Ratio(ink, background), needed, ink, background};
    }
    return found;
}

// The findings below their threshold, one line each.
QStringList Failures(const QString& page, const QList<Finding>& findings)
{
    QStringList out;
    for (const Finding& f : findings)
        if (f.ratio < f.needed)
            out << QStringLiteral("%1: %2 %3:1 (%4 on %5), needs %6:1")
                       .arg(page, f.widget)
                       .arg(f.ratio, 0, 'f', 2)
                       .arg(Hex(f.ink), Hex(f.background))
                       .arg(f.needed, 0, 'f', 1);
    return out;
}

void Shot(QWidget* top, const QString& name)
{
    const QString folder = qEnvironmentVariable("ORVA_CONTRAST_SHOTS");
    if (!folder.isEmpty())
        top->grab().save(QDir(folder).filePath(name + ".png"));
}

// The ring a widget shows while it holds the keyboard focus, compared with the same place
// without focus: the pixels that changed must outline the widget on all four sides, and their
// colour must reach 3:1 against the colours next to them. Returns what is wrong, or empty.
QString FocusRing(QWidget* w)
{
    QWidget* top = w->window();
    QApplication::setActiveWindow(top);
    // Focus scrolls a page to its widget: scroll first, so that both pictures show the same place.
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(p))
            scroll->ensureWidgetVisible(w, 10, 10);
    QCoreApplication::processEvents();
    const QRect area = QRect(w->mapTo(top, QPoint(0, 0)), w->size()).adjusted(-4, -4, 4, 4) & top->rect();
    w->clearFocus();
    QCoreApplication::processEvents();
    const QImage off = top->grab(area).toImage();
    w->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    if (!w->hasFocus())
        return QStringLiteral("takes no focus");
    const QImage on = top->grab(area).toImage();
    w->clearFocus();

    QRect changed;
    for (int y = 0; y < on.height(); ++y)
        for (int x = 0; x < on.width(); ++x)
            if (on.pixel(x, y) != off.pixel(x, y))
                changed |= QRect(x, y, 1, 1);
    if (changed.isEmpty())
        return QStringLiteral("looks the same with and without focus");
    const auto differs = [&](int x, int y) { return on.pixel(x, y) != off.pixel(x, y); };

    // The middle of each side of the changed area must have changed along its whole length
    // (the corners may be rounded).
    const auto side = [&](bool horizontal, int fixed, int from, int to) {
        const int a = from + (to - from) / 5, b = to - (to - from) / 5;
        int hit = 0;
        for (int i = a; i <= b; ++i)
            hit += horizontal ? differs(i, fixed) : differs(fixed, i);
        return hit >= 0.8 * (b - a + 1);
    };
    if (!side(true, changed.top(), changed.left(), changed.right())
        || !side(true, changed.bottom(), changed.left(), changed.right())
        || !side(false, changed.left(), changed.top(), changed.bottom())
        || !side(false, changed.right(), changed.top(), changed.bottom()))
        return QStringLiteral("the change is no ring around it (%1,%2 %3x%4 changed)")
            .arg(changed.x())
            .arg(changed.y())
            .arg(changed.width())
            .arg(changed.height());

    // The ring's colour, and the colours beside it (unchanged pixels touching changed ones).
    QHash<QRgb, int> ring, beside;
    int besideTotal = 0;
    for (int y = 0; y < on.height(); ++y)
        for (int x = 0; x < on.width(); ++x) {
            if (!differs(x, y))
                continue;
            ++ring[on.pixel(x, y) | 0xff000000];
            for (const QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                const QPoint p = QPoint(x, y) + d;
                if (on.rect().contains(p) && !differs(p.x(), p.y()))
                    ++beside[on.pixel(p) | 0xff000000], ++besideTotal;
            }
        }
    const QRgb colour = Dominant(ring);
    QStringList weak;
    for (auto it = beside.cbegin(); it != beside.cend(); ++it)
        if (it.value() * 5 >= besideTotal && Ratio(colour, it.key()) < 3)
            weak << QStringLiteral("%1 beside %2: %3:1").arg(Hex(colour), Hex(it.key())).arg(Ratio(colour, it.key()), 0, 'f', 2);
    return weak.join(", ");
}

// The dialog's message (the label without a name) and its buttons.
QWidget* Message(QWidget* dialog)
{
    for (QLabel* l : dialog->findChildren<QLabel*>())
        if (l->objectName().isEmpty())
            return l;
    return nullptr;
}

QList<QWidget*> Buttons(QWidget* dialog)
{
    QList<QWidget*> out;
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        out << b;
    return out;
}

struct Language {
    QString name;
    bool ltr;
};
}

class TestContrast : public QObject {
    Q_OBJECT

    // One course in the library: the list shows it, and its page has rows of each kind.
    static void AddCourse(TestStore& store)
    {
        CourseFile file;
        file.lid = QByteArray(12, 'l');
        file.cid = QByteArray(12, 'c');
        file.tag = "ab";
        file.cpath = QString(40, 'a');
        file.info = QJsonObject{{"name", "Course of colours"}, {"desc", "A course <a href='https://example.com'>about</a> colour."}};
        QSqlError error;
        QCOMPARE(CourseStore::Add(file, store.Home() + "/c", &error), CourseStore::AddResult::Added);
    }

    static QJsonArray Content()
    {
        return QJsonArray{
            QJsonObject{{"type", "seg"}, {"stat", 1}, {"name", "First part"}, {"desc", "What the part holds."}},
            QJsonObject{{"type", "vid"}, {"stat", 1}, {"_id", "00000000000000000000000a"}, {"name", "Video lesson"},
                        {"desc", "About the lesson, with a <a href='https://example.com'>link</a>."},
                        {"time", 4000}, {"size", QJsonArray{10, 0}}, {"cdn", QJsonArray{1}}},
            QJsonObject{{"type", "vid"}, {"stat", 1}, {"_id", "00000000000000000000000d"}, {"name", "Watched lesson"},
                        {"time", 600}, {"size", QJsonArray{10, 0}}, {"cdn", QJsonArray{1}}},
            QJsonObject{{"type", "txt"}, {"stat", 1}, {"_id", "00000000000000000000000b"}, {"name", "Text lesson"}},
            QJsonObject{{"type", "exm"}, {"stat", 1}, {"_id", "00000000000000000000000c"}, {"name", "Exam"}}};
    }

    // The exam the exam screen shows: a title, its properties, questions with options.
    static QByteArray Exam()
    {
        return QByteArray(
            R"([{"type":"exm","stat":1,"_id":"eeeeeeeeeeeeeeeeeeeeee09","name":"Final exam",)"
            R"("exam":{"mark":50,"time":5,"wait":0,"preq":1},"items":[)"
            R"({"_id":"qqqqqqqqqqqqqqqqqqqqqq01","desc":"Which colour is darker?","opts":["Black","White"]},)"
            R"({"_id":"qqqqqqqqqqqqqqqqqqqqqq02","desc":"Second question","opts":["One","Two","Three"]}]}])");
    }

    QStringList failures;
    QList<Language> languages{{"English", true}, {"Farsi", false}, {"Kurdi", false}, {"Arabic", false}};

    // Measures every text and icon of top; the widgets in must (the page's own) have to be
    // among them, so that a page that failed to show cannot pass.
    void Check(QWidget* top, const QString& page, const QList<QWidget*>& must)
    {
        QVERIFY(QTest::qWaitForWindowExposed(top));
        QTest::qWait(50);   // lets deferred layouts and pictures settle before the grab
        const QList<Finding> found = Measure(top);
        for (QWidget* w : must)
            QVERIFY2(std::any_of(found.begin(), found.end(), [w](const Finding& f) { return f.source == w; }),
                     qPrintable(page + ": not measured: " + Path(w)));
        failures << Failures(page, found);
        Shot(top, QString(page).replace(' ', '_').replace('/', '_'));
    }

private slots:
    void initTestCase() { Startup::PrepareApplication(); }

    // The measurement itself, on a widget whose colours are known: black on white passes at
    // 21:1, and a light grey that reads badly is found with its ratio.
    void measuresTheRatioPainted()
    {
        QWidget top;
        top.setStyleSheet("QWidget {background: white}");
        auto* good = new QLabel("Readable text", &top);
        good->setStyleSheet("color: black; font-size: 14px");
        good->setGeometry(5, 5, 200, 30);
        auto* bad = new QLabel("Faint text", &top);
        bad->setStyleSheet("color: #ccc; font-size: 14px");
        bad->setGeometry(5, 40, 200, 30);
        // Text in the background's own colour draws nothing that can be seen: 1:1.
        auto* hidden = new QLabel("Invisible text", &top);
        hidden->setStyleSheet("color: white; font-size: 14px");
        hidden->setGeometry(5, 75, 200, 30);
        top.resize(300, 110);
        top.show();
        QVERIFY(QTest::qWaitForWindowExposed(&top));
        const QList<Finding> found = Measure(&top);
        QCOMPARE(found.size(), 3);
        QCOMPARE(qRound(found[0].ratio), 21);
        QCOMPARE(Hex(found[1].ink), QStringLiteral("#cccccc"));
        QVERIFY(std::abs(found[1].ratio - 1.61) < 0.02);
        QCOMPARE(found[2].source, hidden);
        QCOMPARE(found[2].ratio, 1.0);
        const QStringList failed = Failures("probe", found);
        QCOMPARE(failed.size(), 2);
        QVERIFY2(failed[0].contains("Faint text") && failed[0].contains("1.61:1"), qPrintable(failed[0]));
        QVERIFY2(failed[1].contains("Invisible") && failed[1].contains(" 1.00:1"), qPrintable(failed[1]));
    }

    void pagesAreReadable_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("ltr");
        for (const Language& l : languages)
            QTest::newRow(qPrintable(l.name)) << l.name << l.ltr;
    }
    void pagesAreReadable()
    {
        QFETCH(QString, language);
        QFETCH(bool, ltr);
        QTranslator catalog;
        QVERIFY(catalog.load(":/qm/" + language));
        QCoreApplication::installTranslator(&catalog);
        failures.clear();
        {
            WinFixture<> f(ltr);
            Win* win = f.win.get();
            win->resize(1100, 700);
            AddCourse(f.store);

            // The course list, with the entry of the course.
            win->side->Home();
            Check(win, language + " course list", {win->side->courses->title, win->side->courses->searchButton});

            // The download list with a row that failed, and its name's tooltip.
            WDownload* row = static_cast<SDownloads*>(win->side->downloads)
                                 ->Append(1, QByteArray(12, 'l'), QByteArray(12, 'c'), QByteArray(12, 'a'), 0, 10,
                                          "A lesson whose download failed");
            WDownload* running = static_cast<SDownloads*>(win->side->downloads)
                                     ->Append(2, QByteArray(12, 'l'), QByteArray(12, 'c'), QByteArray(12, 'b'), 1, 10,
                                              "A lesson on its way");
            win->side->Download();
            row->ShowError(404, 0);
            running->Pause(false);
            QLabel* errorIcon = row->findChildren<QLabel*>().last();   // made on the first error, at the row's end
            Check(win, language + " download list", {win->side->downloads->title, row->label, errorIcon, row->remove});
            QToolTip::showText(row->label->mapToGlobal(QPoint(5, 5)), row->label->toolTip(), row->label);
            QWidget* tip = nullptr;
            QTRY_VERIFY((tip = [] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if ((w->inherits("QTipLabel") || w->objectName() == "qtooltip_label") && w->isVisible())
                        return w;
                return static_cast<QWidget*>(nullptr);
            }()));
            Check(tip, language + " download tooltip", {tip});
            QToolTip::hideText();

            // The settings page.
            win->side->Setting();
            Check(win, language + " settings", {win->side->settings->title});

            // The add-course page, with a course read and waiting to be added.
            win->side->Adding();
            win->side->add->details->show();
            win->side->add->name->setText("Course of colours");
            win->side->add->place->setText("/home/learner/Courses");
            Check(win, language + " add course",
                  {win->side->add->title, win->side->add->open, win->side->add->choose, win->side->add->confirm});

            // The course page, a lesson row selected, one done and one half watched.
            win->side->ShowCourse(QDir(f.store.Home() + "/c"), QJsonObject{{"name", "Course of colours"}}, Content(),
                                  QJsonObject{});
            QTRY_VERIFY(win->side->course && win->side->course->isVisible());
            // A segment's rows are made when it opens: open them all, as a learner would.
            for (WSegment* segment : win->side->course->findChildren<WSegment*>())
                segment->Expand(true);
            QList<WContent*> rows = win->side->findChildren<WContent*>();
            QVERIFY(rows.size() >= 4);
            WContent* marked = nullptr;
            for (WContent* row : rows) {
                if (row->item.name == "Video lesson") {
                    marked = row;
                    row->Mark(true);
                    row->Last(true);
                } else if (row->item.name == "Watched lesson") {
                    row->ShowProgress(false, 0.6);
                } else if (row->item.name == "Text lesson") {
                    row->ShowProgress(true, 1);
                }
            }
            Check(win, language + " course page", {win->side->course->title, marked->nameLabel, marked->desc, marked->lastMark});

            // The error panel over the player (no lesson plays: the logo steps aside).
            win->main->logo->hide();
            win->main->error->Show(QObject::tr("DbErr."), QString(), 0x3f, QObject::tr("Network Help"));
            Check(win, language + " error panel", {win->main->error->label, win->main->error->help});
            win->main->error->hide();

            // The exam screen.
            const CourseDocument doc = CourseDocument::Read(QByteArray("{}"), Exam(), QByteArray("{}"));
            auto* exam = static_cast<WExam*>(WContent::Make(doc.items[0], win->side));
            win->Start(exam);
            QTRY_VERIFY(win->exam->isVisible());
            Check(win, language + " exam screen", {win->exam->startButton->findChild<QLabel*>()});
            QTest::mouseClick(win->exam->startButton, Qt::LeftButton);
            QTRY_VERIFY(exam->running);
            Check(win, language + " exam running", {win->exam->findChild<QLabel*>("timer")});
            QTest::mouseClick(win->exam->endButton, Qt::LeftButton);
            QTRY_VERIFY(!exam->running);
            Check(win, language + " exam result", {win->exam->result});
            // Passed: the result, the "passed" mark and the correct answers in green. The
            // document's first option is the right one, wherever it is shown.
            QTest::mouseClick(win->exam->startButton, Qt::LeftButton);
            QTRY_VERIFY(exam->running);
            for (WQuestion* q : win->exam->questions)
                q->group->button(0)->click();
            QTest::mouseClick(win->exam->endButton, Qt::LeftButton);
            QTRY_VERIFY(exam->passed);
            Check(win, language + " exam passed", {win->exam->result});
            win->exam->Forget();

            // A dialog over the window.
            auto* dialog = (new WDialog(win))
                               ->Button(QObject::tr("Close APP"), {})
                               ->Button(QObject::tr("Cancel"), {})
                               ->Message(QObject::tr("DbErr."), true);
            Check(dialog, language + " dialog", QList<QWidget*>{Message(dialog)} + Buttons(dialog));
            dialog->close();
            delete dialog;
        }
        QCoreApplication::removeTranslator(&catalog);
        for (const QString& line : failures)
            qWarning().noquote() << line;
        QVERIFY2(failures.isEmpty(), qPrintable(QString::number(failures.size()) + " widgets below their contrast (above)"));
    }

    // Tab reaches these on the sidebar pages and in dialogs: each shows a ring while it holds
    // the focus.
    void focusIsVisible_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("ltr");
        QTest::newRow("English") << "English" << true;
        QTest::newRow("Arabic") << "Arabic" << false;
    }
    void focusIsVisible()
    {
        QFETCH(QString, language);
        QFETCH(bool, ltr);
        QTranslator catalog;
        QVERIFY(catalog.load(":/qm/" + language));
        QCoreApplication::installTranslator(&catalog);
        QStringList weak;
        {
            WinFixture<> f(ltr);
            Win* win = f.win.get();
            AddCourse(f.store);
            win->side->Home();

            QList<QWidget*> targets;
            win->side->Setting();
            QVERIFY(QTest::qWaitForWindowExposed(win));
            for (QComboBox* c : win->side->settings->findChildren<QComboBox*>())
                if (c->isVisible() && c->isEnabled() && c->focusPolicy() & Qt::TabFocus)
                    targets << c;
            for (QAbstractButton* b : win->side->settings->findChildren<QAbstractButton*>())
                if (b->isVisible() && b->focusPolicy() & Qt::TabFocus)
                    targets << b;
            QVERIFY(targets.size() >= 4);
            for (QWidget* w : targets)
                if (const QString why = FocusRing(w); !why.isEmpty())
                    weak << language + " settings " + Path(w) + ": " + why;

            // The lists' entries: a course, a segment header and a lesson row.
            win->side->Home();
            auto* entry = win->side->courses->content->findChild<WCourse*>();
            QVERIFY(entry);
            if (const QString why = FocusRing(entry); !why.isEmpty())
                weak << language + " list " + Path(entry) + ": " + why;
            win->side->ShowCourse(QDir(f.store.Home() + "/c"), QJsonObject{{"name", "Course of colours"}}, Content(),
                                  QJsonObject{});
            WSegment* segment = win->side->course->segments.value(0);
            QVERIFY(segment);
            segment->Expand(true);
            QVERIFY(QTest::qWaitForWindowExposed(win));
            for (QWidget* w : {static_cast<QWidget*>(segment->head), static_cast<QWidget*>(win->side->course->Row(1))}) {
                QVERIFY(w);
                if (const QString why = FocusRing(w); !why.isEmpty())
                    weak << language + " page " + Path(w) + ": " + why;
            }

            // The search box of the course list, in the header.
            win->side->Home();
            WSPane* pane = win->side->courses;
            pane->searchButton->click();
            auto* search = pane->searchBar->findChild<QLineEdit*>();
            QTRY_VERIFY(search->isVisible());
            search->setText("colour");
            if (const QString why = FocusRing(search); !why.isEmpty())
                weak << language + " search " + Path(search) + ": " + why;
            QCOMPARE(Measure(win).isEmpty(), false);
            failures.clear();
            Check(win, language + " search bar", {search});
            weak << failures;
            pane->CloseSearch();

            // A dialog's buttons.
            auto* dialog = (new WDialog(win))
                               ->Button(QObject::tr("Close APP"), {})
                               ->Button(QObject::tr("Cancel"), {})
                               ->Message(QObject::tr("DbErr."), true);
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
            for (QPushButton* b : dialog->findChildren<QPushButton*>())
                if (const QString why = FocusRing(b); !why.isEmpty())
                    weak << language + " dialog " + Path(b) + ": " + why;
            dialog->close();
            delete dialog;
        }
        QCoreApplication::removeTranslator(&catalog);
        for (const QString& line : weak)
            qWarning().noquote() << line;
        QVERIFY2(weak.isEmpty(), qPrintable(QString::number(weak.size()) + " focus rings missing or faint (above)"));
    }
};

QTEST_MAIN(TestContrast)
#include "tst_contrast.moc"
