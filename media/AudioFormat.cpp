/*
 * Chooses the output device and the PCM format for playback. Device lookups copy the toolkit's
 * output devices into name and realm pairs in the same order, so an index from PickAudioDevice
 * points back into the toolkit's list. The format starts from the device's preferred one, takes
 * the settings, then is narrowed to one of four sample types with a matching FFmpeg name.
 */
#include "media/AudioFormat.h"

int PickAudioDevice(const QList<AudioDeviceEntry>& devices, const QString& wanted)
{
    int chosen = -1;
    // The loop goes on past a match: with [A default, B default, A default] and wanted A the
    // result is 2.
    for (int i = 0; i < devices.size(); i++)
        if (devices[i].realm == QLatin1String("default") && devices[i].name == wanted)
            chosen = i;
    return chosen;
}

AudioChoice ChooseAudioFormat(const QAudioFormat& preferred, int decoderChannels, int amono, int arate,
                              const QString& asample)
{
    QAudioFormat f = preferred;
    f.setCodec(QStringLiteral("audio/pcm"));
    // Channels come from the decoder unless amono is 1; an arate of 0 keeps the preferred rate.
    f.setChannelCount(amono == 1 ? 1 : decoderChannels);
    if (arate != 0)
        f.setSampleRate(arate);

    if (asample == QLatin1String("Int16")) {
        f.setSampleType(QAudioFormat::SignedInt);
        f.setSampleSize(16);
    } else if (asample == QLatin1String("Int32")) {
        f.setSampleType(QAudioFormat::SignedInt);
        f.setSampleSize(32);
    } else if (asample == QLatin1String("Float")) {
        f.setSampleType(QAudioFormat::Float);
    } else if (asample == QLatin1String("UInt8")) {
        f.setSampleType(QAudioFormat::UnSignedInt);
    }

    // Only four sample types reach the filter graph; everything else becomes 16-bit signed.
    QString name;
    // Sizes are settled here. With a preferred SignedInt at 24 bits and an asample outside the
    // four, the signed branch gives 16 bits and "s16"; Float and UInt8 always end at 32 and 8
    // bits.
    switch (f.sampleType()) {
    case QAudioFormat::SignedInt:
        if (f.sampleSize() == 32) {
            name = QStringLiteral("s32");
        } else {
            f.setSampleSize(16);
            name = QStringLiteral("s16");
        }
        break;
    case QAudioFormat::UnSignedInt:
        f.setSampleSize(8);
        name = QStringLiteral("u8");
        break;
    case QAudioFormat::Float:
        f.setSampleSize(32);
        name = QStringLiteral("flt");
        break;
    default:
        f.setSampleType(QAudioFormat::SignedInt);
        f.setSampleSize(16);
        name = QStringLiteral("s16");
        break;
    }
    return {f, name};
}

QAudioDeviceInfo ChooseAudioDevice(const QString& adevice)
{
    const QList<QAudioDeviceInfo> all = QAudioDeviceInfo::availableDevices(QAudio::AudioOutput);
    QList<AudioDeviceEntry> entries;
    entries.reserve(all.size());
    for (const QAudioDeviceInfo& d : all)
        entries.append({d.deviceName(), d.realm()});
    const int i = PickAudioDevice(entries, adevice);
    // Without a match, as for an absent name or one listed only in another realm, the system's
    // default output device is returned.
    return i < 0 ? QAudioDeviceInfo::defaultOutputDevice() : all[i];
}

const char* const DefaultAudioDevice = "Default Output Device";

QStringList OfferedAudioDevices(const QList<AudioDeviceEntry>& devices)
{
    QStringList names{QString::fromLatin1(DefaultAudioDevice)};
    for (const AudioDeviceEntry& d : devices)
        if (d.realm == QLatin1String("default") && !names.contains(d.name))
            names << d.name;
    return names;
}

QStringList OfferedAudioDevices()
{
    QList<AudioDeviceEntry> entries;
    for (const QAudioDeviceInfo& d : QAudioDeviceInfo::availableDevices(QAudio::AudioOutput))
        entries.append({d.deviceName(), d.realm()});
    return OfferedAudioDevices(entries);
}
