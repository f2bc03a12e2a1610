#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

QString noteText(const QString& path)
{
    RichTextDocument doc;
    if (!qvrichtext::ReadRvfFile(path, &doc))
        return QStringLiteral("<unreadable>");
    return qvrichtext::ToPlainText(doc);
}

} // namespace testsupport
