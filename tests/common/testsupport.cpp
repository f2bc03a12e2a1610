/*
 * Reads and writes plain files, makes small inputs (notes, JPEGs, nested HTML) and wraps what a
 * test needs running around it: LibreOffice and the language texts. The byte helpers use nothing
 * but Qt's file classes, while the note helpers go through qvrichtext in both directions. A
 * LibreOffice run first fills a throwaway profile, then starts the program on it, waits, and turns
 * the outcome into a return value and a text. Failures come back as values (an empty array, false,
 * a marker text), so the calling test has to check them.
 */
#include "testsupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QUrl>

#include "mytool_start.h"
#include "mytranstext.h"
#include "qvrichtext.h"

namespace testsupport {

QString ShownByQt(const QString& text)
{
    // The check is a guess from the look of the text. Plain text has to skip the HTML path, which
    // would collapse its line breaks and runs of spaces.
    if (!Qt::mightBeRichText(text))
        return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

QString resourceDir()
{
    return QStringLiteral(QV_SOURCE_DIR) + QStringLiteral("/resources");
}

QString dataPath(const QString& relative)
{
    return QStringLiteral(QV_TEST_DATA_DIR) + QLatin1Char('/') + relative;
}

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened gives the same empty array as an empty file.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    // QFile creates a file but not its folders. A failure here needs no check of its own, since
    // opening the file then fails.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

QByteArray rvf(const QString& text)
{
    RichTextDocument doc;
    qvrichtext::SetPlainText(&doc, text);
    return qvrichtext::WriteRvf(doc);
}

QByteArray orientedJpeg(QSize stored, int orientation)
{
    QImage image(stored, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    // An APP1 segment right after the start mark: "Exif", a little-endian
    // TIFF header and one directory entry, Orientation (0x0112, SHORT).
    const QByteArray exif = QByteArray("Exif\0\0II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0", 24) +
                            char(orientation) + QByteArray(7, '\0');
    // The length field counts its own two bytes but not the FF E1 mark: 24 + 1 + 7 = 32 bytes of
    // data give 34, written high byte first as 00 22. The data itself is little-endian.
    const int length = int(exif.size()) + 2;
    const QByteArray segment = QByteArray("\xFF\xE1") + char(length >> 8) + char(length & 0xFF) + exif;
    // The first two bytes of a JPEG are its start mark, so the segment goes between them and the
    // rest.
    return jpeg.left(2) + segment + jpeg.mid(2);
}

QString nestedTablesHtml(int depth)
{
    QString html = QStringLiteral("<html><body><p>before</p>");
    for (int k = 0; k < depth; ++k)
        html += QStringLiteral("<table border=\"1\"><tr><td>outer %1").arg(k);
    html += QStringLiteral("<p>deepest</p>");
    // The first loop leaves each outer cell open, so the tables are closed from the innermost out:
    // depth 2 reads outer 0, outer 1, deepest, side 1, side 0. Depth 0 gives no table at all.
    for (int k = depth - 1; k >= 0; --k)
        html += QStringLiteral("</td><td>side %1</td></tr></table>").arg(k);
    return html + QStringLiteral("<p>after</p></body></html>");
}

QStringList documentWords(const QString& plainText)
{
    return plainText.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

QString noteText(const QString& path)
{
    RichTextDocument doc;
    if (!qvrichtext::ReadRvfFile(path, &doc))
        return QStringLiteral("<unreadable>");
    return qvrichtext::ToPlainText(doc);
}

QString officeProgram()
{
    const QString office = QStandardPaths::findExecutable(QStringLiteral("libreoffice"));
    return office.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("soffice")) : office;
}

bool runOffice(const QStringList& arguments, QString* output, int timeoutMs)
{
    QString ignored;
    // With no output wanted, the text goes to a local string, so the code below can write without
    // asking.
    QString& out = output ? *output : ignored;
    out.clear();
    const QString program = officeProgram();
    // Declared before the process, so it is destroyed after it: the folder goes when nothing runs
    // in it any more.
    QTemporaryDir profile;
    if (program.isEmpty() || !profile.isValid()) {
        out = QStringLiteral("no LibreOffice program or no temporary folder for its profile");
        return false;
    }
    // Spreadsheets are computed again on loading, so a converted workbook
    // shows what LibreOffice makes of its formulas, not the values stored
    // with them.
    QDir().mkpath(profile.filePath(QStringLiteral("user")));
    QFile settings(profile.filePath(QStringLiteral("user/registrymodifications.xcu")));
    if (settings.open(QIODevice::WriteOnly)) {
        settings.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\">\n");
        for (const char* mode : {"OOXMLRecalcMode", "ODFRecalcMode"}) {
            settings.write(
                QByteArray("<item oor:path=\"/org.openoffice.Office.Calc/Formula/Load\"><prop oor:name=\"") +
                mode + "\" oor:op=\"fuse\"><value>0</value></prop></item>\n");
        }
        settings.write("</oor:items>\n");
        // Closed before the start, so that the settings are on disk when LibreOffice reads its
        // profile.
        settings.close();
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, QStringList{QStringLiteral("-env:UserInstallation=") +
                                           QUrl::fromLocalFile(profile.path()).toString(QUrl::FullyEncoded),
                                       QStringLiteral("--headless"), QStringLiteral("--norestore")} +
                               arguments);
    // False on a timeout, but also when the program could not be started; errorString() tells the
    // two apart.
    const bool finished = process.waitForFinished(timeoutMs);
    if (!finished) {
        process.kill();
        // kill() does not wait, so this gives the process time to go before its output is read.
        process.waitForFinished(10000);
    }
    out = QString::fromLocal8Bit(process.readAll());
    if (!finished)
        out += QStringLiteral("\n(LibreOffice did not end within %1 s: %2)").arg(timeoutMs / 1000).arg(process.errorString());
    else if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        out += QStringLiteral("\n(LibreOffice ended with exit code %1)").arg(process.exitCode());
    // After a crash the exit code means nothing, so the exit status has to be normal as well.
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The state is taken in the initializer, before the body starts the texts; read later, it would be
// true every time.
LanguageTextsForTest::LanguageTextsForTest()
    : wasRunning(LanguageTextsStarted())
{
    InitLanguageTexts();
}

LanguageTextsForTest::~LanguageTextsForTest()
{
    if (!wasRunning && !MyToolStarted())
        DoneLanguageTexts();
}

} // namespace testsupport
