// One row of the download list: a delete button, the item's name, its percent and, made when
// first needed, the error icon and the spinner. It carries the queued row's values and the
// item's state, which lives only in memory. GUI thread only.
#pragma once
#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QWidget>

class BButton;
class QHBoxLayout;
class QLabel;
class SDownloads;
class WLoad;

class WDownload : public QWidget {
    Q_DECLARE_TR_FUNCTIONS(WDownload)

public:
    // size is the expected length of the complete file in bytes (files above 2 GiB included).
    WDownload(SDownloads* list, int id, const QByteArray& lid, const QByteArray& cid,
              const QByteArray& mid, int low, qint64 size, const QString& name);

    // Hides the error icon if there is one; shows the spinner turning (stopped false) or
    // hides it (stopped true), making it on first use.
    void Pause(bool stopped);
    // Shows the error icon (made on first use) with the outcome's tool tip.
    void ShowError(int code, int detail);
    void HideError();

    const int id;
    const QByteArray lid, cid, mid;   // 12 bytes each
    const int low;                    // 1: the low-complexity variant
    const qint64 size;
    const QString name;
    // 0 not yet tried (or reset); -1 the last transfer ended early without an error; above 0
    // the error code of the last failure.
    int state = 0;

    BButton* remove;
    QLabel* label;            // the name, elided at 200 pixels
    QLabel* percent;          // empty until the first progress report
    QLabel* error = nullptr;  // made on the first error
    WLoad* spinner = nullptr; // made on first use

private:
    QHBoxLayout* rowLayout;
};
