// Ini files: the in-memory ini of any file, its escapes written and read
// back, the key=value block of the open command, and "quorvane.ini" read
// into the settings record and written again.
#include "fuzz_support.h"

#include <QFile>

#include "main2.h"
#include "myglobal.h"
#include "mytool.h"
#include "qvAnsiIniFiles.h"

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::FuzzSetUp();
    static const AAA_STRUCT initialSettings = AAA;
    const QByteArray bytes = fuzzsupport::InputBytes(data, size);
    const QString folder = fuzzsupport::ScratchFolder();

    // Any ini file: read what is there, add a value made of the input, write
    // it and read it back: the value must come back exactly.
    const QString iniPath = folder + QStringLiteral("/any.ini");
    fuzzsupport::WriteScratchFile(iniPath, bytes);
    // (A NUL ends a value, and the reader drops every byte-order mark of
    // the file: setting values are typed texts and names.)
    const QString value = QStringLiteral("<")
        + QString::fromUtf8(bytes.left(200)).remove(QChar(0)).remove(QChar(0xFEFF)) + QStringLiteral(">");
    {
        TAnsiIniFile ini(iniPath);
        ini.ReadString("General", "language", QStringLiteral("x"));
        ini.ReadInteger("General", "LastModule", 0);
        ini.ReadBool("General", "tray", true);
        ini.SectionExists("General");
        ini.WriteString("Fuzz", "Value", value);
        ini.WriteInteger("Fuzz", "Number", int(size));
        FUZZ_CHECK(ini.UpdateFile(), bytes.toHex());
    }
    {
        const TAnsiIniFile again(iniPath);
        const QString readBack = again.ReadString("Fuzz", "Value", QString());
        FUZZ_CHECK(readBack == value, (value.toUtf8() + "\n" + readBack.toUtf8()).toHex());
        FUZZ_CHECK(again.ReadInteger("Fuzz", "Number", -1) == int(size), bytes.toHex());
    }
    QString single;
    IniReadString(iniPath, QStringLiteral("General"), QStringLiteral("language"), QString(), single);

    TMySimpleIni block("OpenCommand");
    block.SetText(bytes);
    block.ReadString("Command", QString());

    // "quorvane.ini": read, written, read and written again; the second
    // file is the same as the first.
    AAA = initialSettings;
    const QString settingsPath = MainSettingsFileName();
    fuzzsupport::WriteScratchFile(settingsPath, bytes);
    LoadSettings();
    SaveSettings();
    const QByteArray first = fileBytes(settingsPath);
    AAA = initialSettings;
    LoadSettings();
    SaveSettings();
    FUZZ_CHECK(fileBytes(settingsPath) == first, bytes.toHex());
    AAA = initialSettings;
    return 0;
}
