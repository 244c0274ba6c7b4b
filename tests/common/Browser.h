// Stands in for the system browser: records the URLs handed to it. Install it with
// QDesktopServices::setUrlHandler(scheme, &browser, "Open"). A test that uses it lists this
// header among its sources, so its signals and slots are generated.
#pragma once
#include <QList>
#include <QObject>
#include <QUrl>

class Browser : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void Open(const QUrl& url) { opened << url; }
};
