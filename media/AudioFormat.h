// Choosing the audio output device and the format the device is opened with.
//
// The device is matched by name among the system's output devices; the format starts from
// the device's preferred one and is bent by the audio settings. The audio filter graph then
// converts every frame to exactly this format, so the Player can write frames as they come.
//
// Pure functions except AudioDevices/ChooseOutput, which ask the toolkit for the device
// list. Call them on any thread; nothing here keeps state.
#pragma once

#include <QAudioDeviceInfo>
#include <QAudioFormat>
#include <QList>
#include <QString>
#include <QStringList>

struct AudioDeviceEntry {
    QString name;
    QString realm;
};

// Index of the device named `wanted` among those in realm "default" (the last such match
// wins), or -1: then the system's default output device is used.
int PickAudioDevice(const QList<AudioDeviceEntry>& devices, const QString& wanted);

struct AudioChoice {
    QAudioFormat format;  // codec "audio/pcm", rate, channels, sample type and size
    QString ffName;       // FFmpeg's name of that sample type: "s16", "s32", "u8" or "flt"
};

// The output format from the device's preferred one, the decoder's channel count and the
// settings "amono" (1: one channel), "arate" (Hz, 0: preferred) and "asample" ("Int16",
// "Int32", "Float", "UInt8"; anything else keeps the preferred type).
AudioChoice ChooseAudioFormat(const QAudioFormat& preferred, int decoderChannels, int amono, int arate,
                              const QString& asample);

// The device for the setting "adevice" among the system's output devices.
QAudioDeviceInfo ChooseAudioDevice(const QString& adevice);

// The value of "adevice" that stands for the system's default output device.
extern const char* const DefaultAudioDevice;

// The choices a device setting can usefully take: DefaultAudioDevice first, then every name
// PickAudioDevice can choose (realm "default"), each once, in the system's order. A name
// listed only in another realm is left out: the player would not open it.
QStringList OfferedAudioDevices(const QList<AudioDeviceEntry>& devices);
// The same for the system's output devices now.
QStringList OfferedAudioDevices();
