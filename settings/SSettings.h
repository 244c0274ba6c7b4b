// The settings page: a sidebar page with one control per user setting. Each control writes
// its setting the moment it changes, into CONFS (what the rest of the program reads) and
// into the store under its key. Beyond that the page hands the download window to the
// download list, offers a restart after a language change and offers to reset the local
// database.
//
// Built once, right after the download list, whose pointer it keeps; building it applies the
// stored download window to the list (this is how the window takes effect at start-up). The
// controls show the values current when it was built: nothing else writes these settings.
// GUI thread only.
//
// Choices where the stored values are out of the page's own range: a stored first hour
// outside 0..23 is treated as off (the list is switched off, nothing is written); a stored
// end hour is held to from + 1 .. 24 when From is applied, so the list never gets a window
// that ends before it starts or after midnight.
#pragma once
#include "library/WPane.h"

class BButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class SDownloads;
class WSlider;

class SSettings : public WPane {
    Q_DECLARE_TR_FUNCTIONS(SSettings)

public:
    // downloads may be null (no download list): the window is then only stored.
    explicit SSettings(SDownloads* downloads, QWidget* parent = nullptr);

    SDownloads* const downloads;
    int from = -1;   // the window's first hour as last applied; -1: off

    // The controls, in the page's order.
    QFormLayout* form;
    BButton* help;
    QComboBox* language;
    QCheckBox* cont;
    QCheckBox* pause;
    QCheckBox* playNext;   // the next lesson follows after a countdown
    QComboBox* fromBox;
    QComboBox* tillBox;
    QLabel* note;
    QLabel* bufferLabel;
    WSlider* buffer;
    QComboBox* variant;      // lesson quality: 0 Auto, 1 Normal, 2 Low complexity
    QComboBox* captionSize;  // caption size on the picture: 0 small, 1 medium, 2 large
    QCheckBox* gpu;
    QButtonGroup* quality;   // ids 1 High, 2 Medium, 3 Low
    QComboBox* device;
    QComboBox* sample;
    QComboBox* rate;
    QCheckBox* mono;
    QCheckBox* amp;
    QPushButton* reset;

protected:
    // The wheel over a combo box or the buffer slider scrolls the page instead of changing the
    // setting under the pointer.
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QLabel* Section(const QString& text);
    QCheckBox* Check(const QString& text, bool checked, const char* key, bool* field);
    QCheckBox* Check(const QString& text, int checked, const char* key, int* field);
    QComboBox* Combo(const QStringList& items, const QString& current);
    void From(const QString& text);
    void Till(const QString& text);
    void Language(const QString& text);
    void Reset();
};
