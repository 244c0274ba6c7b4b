#include "settings/SSettings.h"
#include "core/Configs.h"
#include "core/Globals.h"
#include "core/Markup.h"
#include "downloads/SDownloads.h"
#include "media/AudioFormat.h"
#include "player/WSlider.h"
#include "settings/SettingsRules.h"
#include "ui/BButton.h"
#include "ui/WDialog.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QWheelEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString BufferText(int megabytes)
{
    return SSettings::tr("Buffer") + QLatin1Char(' ') + QString::number(megabytes) + SSettings::tr("MB");
}

}  // namespace

SSettings::SSettings(SDownloads* list, QWidget* parent) : WPane(parent), downloads(list)
{
    title->setText(tr("Settings"));
    help = new BButton(QStringLiteral("help"), tr("Settings Help"), 18, 30, 30);
    rowLayout->addWidget(help);
    connect(help, &QPushButton::clicked, this, [] {
        Markup::Open(QStringLiteral("https://") + App::HelpHost() + QStringLiteral("/player/help/setting"));
    });

    QVBoxLayout* page = NewContent(0, 0, 0, 0, 0);
    auto* box = new QWidget(content);
    form = new QFormLayout(box);
    form->setContentsMargins(15, 15, 15, 15);
    form->setHorizontalSpacing(15);
    form->setVerticalSpacing(10);
    form->setLabelAlignment(Qt::AlignLeft);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    // A field that does not fit beside its label in the sidebar's width (the quality buttons
    // in a wide font) goes below it rather than past the sidebar's edge.
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    page->addWidget(box);
    page->addStretch();

    // General.
    Section(tr("General Settings"));
    language = Combo(App::Languages(), CONFS->plang);
    form->addRow(tr("Language"), language);
    cont = Check(tr("Continue Playback"), CONFS->pcont, "pcont", &CONFS->pcont);
    pause = Check(tr("Pause on Focus Lost"), CONFS->ppause, "ppause", &CONFS->ppause);
    playNext = Check(tr("Play Next"), CONFS->pnext, "pnext", &CONFS->pnext);

    // Night download.
    Section(tr("Night Download"));
    // The hour boxes hold hours as digits; their first item, "Off", is the only other text.
    QStringList hours{tr("Off")};
    for (int h = 0; h <= 23; ++h)
        hours << QString::number(h);
    fromBox = Combo(hours, tr("Off"));
    form->addRow(tr("From"), fromBox);
    tillBox = Combo({tr("Off")}, tr("Off"));
    tillBox->setEnabled(false);
    form->addRow(tr("Till"), tillBox);
    note = new QLabel(QStringLiteral("<div>") + tr("Dl Warn.") + QStringLiteral("</div>"));
    note->setWordWrap(true);
    form->addRow(note);

    // Network.
    Section(tr("Network Settings"));
    buffer = new WSlider(1, 100, CONFS->pcache);   // every size the store holds
    buffer->setOrientation(Qt::Horizontal);
    buffer->setLayoutDirection(Qt::LeftToRight);
    bufferLabel = new QLabel(BufferText(buffer->value()));
    // At least 70 pixels, and as wide as the longest text it can show in this font, so the
    // number is never cut off while the slider moves.
    bufferLabel->ensurePolished();
    bufferLabel->setFixedWidth(std::max(70, bufferLabel->fontMetrics().horizontalAdvance(BufferText(100)) + 2));
    form->addRow(bufferLabel, buffer);
    connect(buffer, &QSlider::valueChanged, this, [this](int v) { bufferLabel->setText(BufferText(v)); });
    // While the slider is dragged only the label follows; the store is written once.
    connect(buffer, &QSlider::sliderReleased, this, [this] {
        CONFS->pcache = buffer->value();
        CONFS->Update(QStringLiteral("pcache"), CONFS->pcache);
    });
    // The keyboard moves it too (each step is stored as it lands), and its handle always
    // shows where it stands.
    buffer->setObjectName(QStringLiteral("buffer"));
    buffer->setFocusPolicy(Qt::StrongFocus);
    connect(buffer, &QSlider::valueChanged, this, [this](int v) {
        if (buffer->isSliderDown() || v == CONFS->pcache)
            return;
        CONFS->pcache = v;
        CONFS->Update(QStringLiteral("pcache"), CONFS->pcache);
    });
    // Which file of a lesson plays: Auto lets the link and the machine choose; Normal and Low
    // are the stored "vlow" 0 and 1, as before.
    variant = new QComboBox;
    variant->addItems({tr("Quality Auto"), tr("Quality Normal"), tr("Quality Low")});
    variant->setCurrentIndex(CONFS->vauto ? 0 : CONFS->vlow ? 2 : 1);
    variant->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    variant->setLayoutDirection(Qt::LeftToRight);
    form->addRow(tr("Lesson Quality"), variant);
    connect(variant, qOverload<int>(&QComboBox::currentIndexChanged), this, [](int index) {
        CONFS->vauto = index == 0;
        CONFS->Update(QStringLiteral("vauto"), int(CONFS->vauto));
        if (index == 0)
            return;
        CONFS->vlow = index == 2;
        CONFS->Update(QStringLiteral("vlow"), int(CONFS->vlow));
    });

    // Video.
    Section(tr("Video Settings"));
    gpu = Check(tr("Render Video Using GPU"), CONFS->vgpu, "vgpu", &CONFS->vgpu);
    auto* group = new QWidget;
    group->setObjectName(QStringLiteral("quality"));
    auto* groupRow = new QHBoxLayout(group);
    groupRow->setContentsMargins(0, 0, 0, 0);
    groupRow->setSpacing(25);
    quality = new QButtonGroup(this);
    const QString names[] = {tr("High"), tr("Medium"), tr("Low")};
    for (int q = 1; q <= 3; ++q) {
        auto* radio = new QRadioButton(names[q - 1]);
        radio->setChecked(CONFS->vquality == q);
        quality->addButton(radio, q);
        groupRow->addWidget(radio);
        connect(radio, &QRadioButton::clicked, this, [q](bool checked) {
            if (checked)
                CONFS->Quality(q);
        });
    }
    groupRow->addStretch();
    form->addRow(tr("Quality"), group);
    captionSize = new QComboBox;
    captionSize->addItems({tr("Small"), tr("Medium"), tr("Large")});
    captionSize->setCurrentIndex(CONFS->vcaption);
    captionSize->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    form->addRow(tr("Caption Size"), captionSize);
    connect(captionSize, qOverload<int>(&QComboBox::currentIndexChanged), this, [](int index) {
        CONFS->vcaption = std::clamp(index, 0, 2);
        CONFS->Update(QStringLiteral("vcaption"), CONFS->vcaption);
    });

    // Audio.
    Section(tr("Audio Settings"));
    // Only the devices the player opens by name: a device of another realm would play on
    // the default one without a word.
    // A stored device that is not there now (unplugged) is shown as it is, so the box tells
    // the truth and choosing any other entry, the default one too, stores it.
    QStringList devices = OfferedAudioDevices();
    if (!devices.contains(CONFS->adevice))
        devices << CONFS->adevice;
    device = Combo(devices, CONFS->adevice);
    // Sized to its contents, but a long device name must not push the page wider than the
    // sidebar: the box takes the row's width and its list shows the names whole.
    device->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    device->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    device->view()->setMinimumWidth(device->view()->sizeHintForColumn(0) + 10);
    form->addRow(tr("Device"), device);
    connect(device, &QComboBox::currentTextChanged, this, [](const QString& text) {
        CONFS->adevice = text;
        CONFS->Update(QStringLiteral("adevice"), text);
    });
    // "Auto" is shown in the interface language; the box's first item stands for it.
    QStringList types = Configs::SampleTypes();
    types[0] = tr("Auto");
    sample = Combo(types, types.value(std::max(0, int(Configs::SampleTypes().indexOf(CONFS->asample)))));
    form->addRow(tr("Sample Type"), sample);
    connect(sample, qOverload<int>(&QComboBox::currentIndexChanged), this, [](int index) {
        const QString text = Configs::SampleTypes().value(std::max(0, index));
        CONFS->asample = text;
        CONFS->Update(QStringLiteral("asample"), text);
    });
    QStringList rates{tr("Auto")};
    for (int r : {48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000})
        rates << QString::number(r);
    rate = Combo(rates, CONFS->arate == 0 ? tr("Auto") : SettingsRules::RateText(CONFS->arate));
    form->addRow(tr("Sample Rate"), rate);
    connect(rate, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
        CONFS->arate = index <= 0 ? 0 : SettingsRules::RateValue(rate->itemText(index));
        CONFS->Update(QStringLiteral("arate"), CONFS->arate);
    });
    mono = Check(tr("Mono Audio"), CONFS->amono, "amono", &CONFS->amono);
    amp = Check(tr("Amplify Audio"), CONFS->aamp, "aamp", &CONFS->aamp);

    reset = new QPushButton(tr("Reset Database"));
    reset->setObjectName(QStringLiteral("reset"));
    reset->setFlat(true);
    reset->setCursor(Qt::PointingHandCursor);
    form->addRow(reset);
    connect(reset, &QPushButton::clicked, this, &SSettings::Reset);

    for (QWidget* w : std::initializer_list<QWidget*>{language, fromBox, tillBox, buffer, variant, captionSize, device, sample, rate})
        w->installEventFilter(this);

    connect(language, &QComboBox::currentTextChanged, this, &SSettings::Language);
    connect(fromBox, &QComboBox::currentTextChanged, this, &SSettings::From);
    connect(tillBox, &QComboBox::currentTextChanged, this, &SSettings::Till);

    // The stored window takes effect now: off switches the list off without writing; an
    // hour runs the same steps as choosing it.
    if (!SettingsRules::WindowOn(CONFS->dlfrom)) {
        if (downloads)
            downloads->Set(-1, CONFS->dltill);
    } else {
        fromBox->setCurrentText(QString::number(CONFS->dlfrom));
    }
    hide();
}

bool SSettings::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::Wheel && watched != scroll->viewport()) {
        QCoreApplication::sendEvent(scroll->viewport(), e);
        return true;
    }
    return WPane::eventFilter(watched, e);
}

QLabel* SSettings::Section(const QString& text)
{
    auto* label = new QLabel(text);
    label->setObjectName(QStringLiteral("sect"));
    label->setContentsMargins(0, form->rowCount() == 0 ? 0 : 15, 0, 5);
    form->addRow(label);
    return label;
}

QCheckBox* SSettings::Check(const QString& text, bool checked, const char* key, bool* field)
{
    auto* box = new QCheckBox(text);
    box->setChecked(checked);
    form->addRow(box);
    const QString name = QString::fromLatin1(key);
    connect(box, &QCheckBox::clicked, this, [name, field](bool on) {
        *field = on;
        CONFS->Update(name, int(on));
    });
    return box;
}

QCheckBox* SSettings::Check(const QString& text, int checked, const char* key, int* field)
{
    auto* box = new QCheckBox(text);
    box->setChecked(checked != 0);
    form->addRow(box);
    const QString name = QString::fromLatin1(key);
    connect(box, &QCheckBox::clicked, this, [name, field](bool on) {
        *field = on ? 1 : 0;
        CONFS->Update(name, *field);
    });
    return box;
}

QComboBox* SSettings::Combo(const QStringList& items, const QString& current)
{
    auto* box = new QComboBox;
    box->addItems(items);
    box->setCurrentText(current);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    box->setLayoutDirection(Qt::LeftToRight);
    return box;
}

void SSettings::From(const QString& text)
{
    bool hour = false;
    const int h = text.toInt(&hour);
    if (!hour) {   // "Off", in the interface language
        CONFS->dlfrom = -1;
        CONFS->Update(QStringLiteral("dlfrom"), -1);
        tillBox->setEnabled(false);
        from = -1;
        if (downloads)
            downloads->Set(-1, CONFS->dltill);
        return;
    }
    CONFS->dlfrom = h;
    CONFS->Update(QStringLiteral("dlfrom"), h);
    tillBox->setEnabled(true);
    const bool blocked = tillBox->blockSignals(true);
    tillBox->clear();
    tillBox->addItems(SettingsRules::TillHours(h));
    const int till = SettingsRules::Till(h, CONFS->dltill);
    CONFS->DlTill(till);
    tillBox->setCurrentText(QString::number(till));
    from = h;
    if (downloads)
        downloads->Set(h, till);
    tillBox->blockSignals(blocked);
}

void SSettings::Till(const QString& text)
{
    bool hour = false;
    const int t = text.toInt(&hour);
    if (from < 0 || !hour)
        return;
    CONFS->DlTill(t);
    if (downloads)
        downloads->Set(from, t);
}

void SSettings::Language(const QString& text)
{
    CONFS->Lang(text);
    (new WDialog(this))
        ->Button(tr("Later"), {})
        ->Button(tr("Restart"), &Configs::Restart)
        ->Message(tr("Language Change Restart."), true);
}

void SSettings::Reset()
{
    (new WDialog(this))
        ->Button(tr("Cancel"), {})
        ->Button(tr("Reset DB"), &Configs::Reset)
        ->Message(tr("Reset Database?"), true);
}
