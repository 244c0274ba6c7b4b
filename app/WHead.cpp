/*
 * Builds the frameless window's header bar: a frame with a darkening gradient that holds the title
 * button on the left and, after a stretch, the pin, minimise, maximise, normalise, full-screen and
 * close buttons. The window wires those buttons itself. This class only lays them out and switches
 * their visibility and the pin icon through State and Pinned.
 */
#include "app/WHead.h"
#include "core/Globals.h"
#include "ui/BButton.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QPushButton>
#include <QUrl>

namespace {
BButton* WindowButton(const char* name, const QString& tip)
{
    return new BButton(QLatin1String(name), tip, 16, 26);
}
}

WHead::WHead(QWidget* parent)
    : QFrame(parent),
      title(new QPushButton(QIcon(QStringLiteral(":/skin/icon")), QLatin1String(App::Name))),
      pin(WindowButton("pin", tr("Always on Top"))),
      min(WindowButton("min", tr("Minimize"))),
      max(WindowButton("max", tr("Maximize"))),
      norm(WindowButton("norm", tr("Normalize"))),
      full(WindowButton("full", tr("Full Screen"))),
      close(WindowButton("close", tr("Exit"))),
      pinIcon(QStringLiteral(":/img/pin.svg")),
      pinOnIcon(QStringLiteral(":/img/pin_on.svg"))
{
    setObjectName(QStringLiteral("HEAD"));
    setFixedHeight(70);
    // The veil holds its darkness down past the title and buttons before it fades, so that they
    // stay readable over a light page (the exam): it faded from the top (0.8 to 0), which left
    // the white title at 3.9:1 and the buttons at 2.5:1 over white; now 6.9:1 and above.
    setStyleSheet(QStringLiteral("#HEAD {background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, "
                                 "stop: 0 rgba(0, 0, 0, 0.8), stop: 0.7 rgba(0, 0, 0, 0.65), "
                                 "stop: 1 rgba(0, 0, 0, 0))}"));

    title->setIconSize(QSize(32, 32));
    title->setStyleSheet(QStringLiteral("color: white; font-size: 16px; font-weight: bold; margin-right: 5px"));
    title->setFlat(true);
    title->setCursor(Qt::PointingHandCursor);
    // The title responds only to the mouse: Tab never lands on it.
    title->setFocusPolicy(Qt::NoFocus);
    connect(title, &QPushButton::clicked, this,
            [] { QDesktopServices::openUrl(QUrl(QStringLiteral("https://") + Home(domain))); });
    // Stays hidden until State reports a maximised or full-screen window.
    norm->hide();

    auto* row = new QHBoxLayout(this);
    row->setSpacing(0);
    row->setContentsMargins(18, 15, 15, 23);
    row->addWidget(title);
    row->addStretch();
    for (QWidget* button : {pin, min, max, norm, full, close})
        row->addWidget(button);
}

QString WHead::Home(const QString& domain)
{
    // Without any '.', indexOf gives -1, so from is 0 and the text is read from its start.
    const int from = domain.indexOf(QLatin1Char('.')) + 1;
    // With "help.example.org/en" (19 characters), from is 5 and the length is 19 - 3 - 5 = 11,
    // giving "example.org".
    return domain.mid(from, domain.size() - 3 - from);
}

void WHead::State(Qt::WindowStates state)
{
    norm->setVisible(bool(state & (Qt::WindowMaximized | Qt::WindowFullScreen)));
    max->setVisible(!state.testFlag(Qt::WindowMaximized));
    full->setVisible(!state.testFlag(Qt::WindowFullScreen));
}

// Both icons are loaded once in the constructor and are only swapped here.
void WHead::Pinned(bool pinned) { pin->setIcon(pinned ? pinOnIcon : pinIcon); }
