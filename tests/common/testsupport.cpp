#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include "mytranstext.h"
#include "qvrichtext.h"

namespace testsupport {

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
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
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

QString nestedTablesHtml(int depth)
{
    QString html = QStringLiteral("<html><body><p>before</p>");
    for (int k = 0; k < depth; ++k)
        html += QStringLiteral("<table border=\"1\"><tr><td>outer %1").arg(k);
    html += QStringLiteral("<p>deepest</p>");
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
    QString& out = output ? *output : ignored;
    out.clear();
    const QString program = officeProgram();
    QTemporaryDir profile;
    if (program.isEmpty() || !profile.isValid()) {
        out = QStringLiteral("no LibreOffice program or no temporary folder for its profile");
        return false;
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, QStringList{QStringLiteral("-env:UserInstallation=") +
                                           QUrl::fromLocalFile(profile.path()).toString(QUrl::FullyEncoded),
                                       QStringLiteral("--headless"), QStringLiteral("--norestore")} +
                               arguments);
    const bool finished = process.waitForFinished(timeoutMs);
    if (!finished) {
        process.kill();
        process.waitForFinished(10000);
    }
    out = QString::fromLocal8Bit(process.readAll());
    if (!finished)
        out += QStringLiteral("\n(LibreOffice did not end within %1 s: %2)").arg(timeoutMs / 1000).arg(process.errorString());
    else if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        out += QStringLiteral("\n(LibreOffice ended with exit code %1)").arg(process.exitCode());
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

LanguageTextsForTest::LanguageTextsForTest()
    : wasRunning(LanguageTextsStarted())
{
    InitLanguageTexts();
}

LanguageTextsForTest::~LanguageTextsForTest()
{
    if (!wasRunning)
        DoneLanguageTexts();
}

} // namespace testsupport
