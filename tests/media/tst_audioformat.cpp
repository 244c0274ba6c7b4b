// Choosing the output device and format: the pure rules over hand-made formats and device
// lists, and the real device list of the sound server (a PulseAudio null sink).
#include "media/AudioFormat.h"

#include <QtTest>

namespace {
// Every field the format comparison looks at is set, with byte order and codec held fixed, so a
// row's expected format differs from the result only in rate, channels, sample size or type.
QAudioFormat Format(int rate, int channels, int bits, QAudioFormat::SampleType type)
{
    QAudioFormat f;
    f.setSampleRate(rate);
    f.setChannelCount(channels);
    f.setSampleSize(bits);
    f.setSampleType(type);
    f.setByteOrder(QAudioFormat::LittleEndian);
    f.setCodec(QStringLiteral("audio/pcm"));
    return f;
}
}  // namespace

// Two kinds of checks: the pure device and format rules, driven by hand-made rows, and the same
// rules run against the sound server's real device list.
class TstAudioFormat : public QObject {
    Q_OBJECT

private slots:
    // A row describes each device as a pair (name, realm) drawn from two parallel lists; chosen is
    // the index PickAudioDevice must return, with -1 meaning no entry of the list is picked. The
    // setting "Default Output Device" also gives -1, even though no device has that name.
    void pickDevice_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("realms");
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<int>("chosen");
        QTest::newRow("default setting: system default") << QStringList{"null", "hdmi"} << QStringList{"default", "default"}
                                                        << "Default Output Device" << -1;
        QTest::newRow("by name") << QStringList{"null", "hdmi"} << QStringList{"default", "default"} << "hdmi" << 1;
        QTest::newRow("other realms do not count") << QStringList{"pulse", "hdmi"} << QStringList{"alsa", "default"}
                                                  << "pulse" << -1;
        // Among several matches the later one is taken: usb, null, usb gives index 2, not 0.
        QTest::newRow("last match wins") << QStringList{"usb", "null", "usb"} << QStringList{"default", "default", "default"}
                                         << "usb" << 2;
        // The later usb is in realm "alsa" and does not count, so the earlier one at index 0 is
        // chosen.
        QTest::newRow("last eligible match wins") << QStringList{"usb", "usb"} << QStringList{"default", "alsa"} << "usb"
                                                  << 0;
        // The match is case-sensitive: "USB" does not answer to "usb".
        QTest::newRow("names are exact") << QStringList{"USB"} << QStringList{"default"} << "usb" << -1;
    }
    void pickDevice()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, realms);
        QFETCH(QString, wanted);
        QFETCH(int, chosen);
        QList<AudioDeviceEntry> devices;
        // names and realms must have the same length, since realms is read at each index of names.
        for (int i = 0; i < names.size(); i++)
            devices.append({names[i], realms[i]});
        QCOMPARE(PickAudioDevice(devices, wanted), chosen);
    }

    // asample is the sample-type setting ("Auto" or a type name), amono 1 asks for one channel,
    // and arate 0 keeps the preferred rate. ffName is the sample-format name expected next to the
    // format.
    void chooseFormat_data()
    {
        QTest::addColumn<QAudioFormat>("preferred");
        QTest::addColumn<int>("decoderChannels");
        QTest::addColumn<int>("amono");
        QTest::addColumn<int>("arate");
        QTest::addColumn<QString>("asample");
        QTest::addColumn<QAudioFormat>("expected");
        QTest::addColumn<QString>("ffName");
        // The baseline is 44100 Hz, stereo, 16-bit signed, and most rows vary one thing from it.
        const QAudioFormat s16 = Format(44100, 2, 16, QAudioFormat::SignedInt);
        QTest::newRow("auto keeps the preferred format")
            << s16 << 2 << 0 << 0 << "Auto" << s16 << "s16";
        // The channel count follows the decoder: 6 decoder channels over a stereo preferred format
        // give 6.
        QTest::newRow("the decoder's channels, not the device's")
            << s16 << 6 << 0 << 0 << "Auto" << Format(44100, 6, 16, QAudioFormat::SignedInt) << "s16";
        QTest::newRow("amono") << s16 << 2 << 1 << 0 << "Auto" << Format(44100, 1, 16, QAudioFormat::SignedInt) << "s16";
        QTest::newRow("arate 8000") << s16 << 2 << 0 << 8000 << "Auto" << Format(8000, 2, 16, QAudioFormat::SignedInt)
                                    << "s16";
        // With an explicit setting, the type decides both the size and the name: Int32 gives
        // 32-bit signed "s32", Float gives 32-bit float "flt", UInt8 gives 8-bit unsigned "u8".
        QTest::newRow("Int32") << s16 << 2 << 0 << 0 << "Int32" << Format(44100, 2, 32, QAudioFormat::SignedInt) << "s32";
        QTest::newRow("Float") << s16 << 2 << 0 << 0 << "Float" << Format(44100, 2, 32, QAudioFormat::Float) << "flt";
        QTest::newRow("UInt8") << s16 << 2 << 0 << 0 << "UInt8" << Format(44100, 2, 8, QAudioFormat::UnSignedInt) << "u8";
        // An explicit Int16 overrides a float device and keeps its rate of 48000.
        QTest::newRow("Int16 over a float device")
            << Format(48000, 2, 32, QAudioFormat::Float) << 2 << 0 << 0 << "Int16"
            << Format(48000, 2, 16, QAudioFormat::SignedInt) << "s16";
        QTest::newRow("preferred float") << Format(48000, 2, 32, QAudioFormat::Float) << 1 << 0 << 0 << "Auto"
                                         << Format(48000, 1, 32, QAudioFormat::Float) << "flt";
        // Under "Auto" the preferred type is mapped: 24-bit signed becomes 16-bit "s16", unsigned
        // 16-bit becomes 8-bit "u8", and an Unknown type becomes "s16".
        QTest::newRow("preferred 24-bit becomes 16") << Format(96000, 2, 24, QAudioFormat::SignedInt) << 2 << 0 << 0
                                                     << "Auto" << Format(96000, 2, 16, QAudioFormat::SignedInt) << "s16";
        QTest::newRow("preferred unsigned 16 becomes u8") << Format(22050, 2, 16, QAudioFormat::UnSignedInt) << 2 << 0
                                                          << 0 << "Auto" << Format(22050, 2, 8, QAudioFormat::UnSignedInt)
                                                          << "u8";
        QTest::newRow("unknown type becomes s16") << Format(44100, 2, 16, QAudioFormat::Unknown) << 2 << 0 << 0 << "Auto"
                                                  << Format(44100, 2, 16, QAudioFormat::SignedInt) << "s16";
        // A setting that is not recognised, here "Int24", leaves the preferred s16 format
        // untouched.
        QTest::newRow("unknown setting keeps the preferred type") << s16 << 2 << 0 << 0 << "Int24" << s16 << "s16";
        // The overrides combine: mono, 8000 Hz and Int32 together, with the decoder's 2 channels
        // overridden by amono.
        QTest::newRow("all at once") << s16 << 2 << 1 << 8000 << "Int32" << Format(8000, 1, 32, QAudioFormat::SignedInt)
                                     << "s32";
    }
    void chooseFormat()
    {
        QFETCH(QAudioFormat, preferred);
        QFETCH(int, decoderChannels);
        QFETCH(int, amono);
        QFETCH(int, arate);
        QFETCH(QString, asample);
        QFETCH(QAudioFormat, expected);
        QFETCH(QString, ffName);
        // The arguments are passed in the same order as the row's columns.
        const AudioChoice c = ChooseAudioFormat(preferred, decoderChannels, amono, arate, asample);
        QCOMPARE(c.format, expected);
        QCOMPARE(c.ffName, ffName);
    }

    // The sound server's device list: the null sink is the default device, in realm
    // "default"; devices of other realms are not chosen even by their exact name.
    void realDevices()
    {
        // These checks need a running server with a default output device; without one the test
        // fails with the hint below instead of comparing empty names.
        const QAudioDeviceInfo def = QAudioDeviceInfo::defaultOutputDevice();
        QVERIFY2(!def.isNull(), "no default output device: is the PulseAudio null sink running?");
        // The "Default Output Device" setting resolves to the toolkit's default output device.
        QCOMPARE(ChooseAudioDevice(QStringLiteral("Default Output Device")).deviceName(), def.deviceName());
        QCOMPARE(ChooseAudioDevice(QStringLiteral("null")).deviceName(), QStringLiteral("null"));
        QCOMPARE(ChooseAudioDevice(QStringLiteral("null")).realm(), QStringLiteral("default"));
        // Any output device outside realm "default", other than one sharing the default's name,
        // must fall back to the default device. The name check keeps such a device from passing by
        // coincidence.
        for (const QAudioDeviceInfo& d : QAudioDeviceInfo::availableDevices(QAudio::AudioOutput))
            if (d.realm() != QLatin1String("default") && d.deviceName() != def.deviceName())
                QCOMPARE(ChooseAudioDevice(d.deviceName()).deviceName(), def.deviceName());
        // The format for "amono", "arate" 8000 and "asample" "Int32" on this device.
        const AudioChoice c = ChooseAudioFormat(def.preferredFormat(), 2, 1, 8000, QStringLiteral("Int32"));
        // The chosen format must be one the default device accepts, and it must carry each
        // override: 1 channel, 8000 Hz, and 32-bit signed samples.
        QVERIFY(def.isFormatSupported(c.format));
        QCOMPARE(c.format.channelCount(), 1);
        QCOMPARE(c.format.sampleRate(), 8000);
        QCOMPARE(c.format.sampleSize(), 32);
        QCOMPARE(c.format.sampleType(), QAudioFormat::SignedInt);
    }
};

// No GUI application is created. The moc include is needed because Q_OBJECT is declared in this
// .cpp.
QTEST_GUILESS_MAIN(TstAudioFormat)
#include "tst_audioformat.moc"
