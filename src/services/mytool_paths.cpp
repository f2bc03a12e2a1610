// Path text helpers and the portable "$" form of paths.
#include "mytool.h"
#include "myglobal.h"
#include "url.h"

#include <QCoreApplication>
#include <QFile>
#include <QStorageInfo>
#include <QStringDecoder>

#include <algorithm>

namespace {

constexpr QChar kSlash = QLatin1Char('/');

QString withoutTrailingSlashes(const QString& s)
{
    qsizetype end = s.size();
    while (end > 0 && s.at(end - 1) == kSlash)
        --end;
    return s.left(end);
}

QString withoutLeadingSlashes(const QString& s)
{
    qsizetype begin = 0;
    while (begin < s.size() && s.at(begin) == kSlash)
        ++begin;
    return s.mid(begin);
}

} // namespace

QString IncludeTrailingBackslash(const QString& s)
{
    return IncludeTrailingSlash(s);
}

QString IncludeTrailingSlash(const QString& s)
{
    return s.endsWith(kSlash) ? s : s + kSlash;
}

QString ExcludeTrailingBackslashes(const QString& s)
{
    return withoutTrailingSlashes(s);
}

QString ExcludeLeadingBackslashes(const QString& s)
{
    return withoutLeadingSlashes(s);
}

QString ExcludeLeadingSlashes(const QString& s)
{
    return withoutLeadingSlashes(s);
}

bool IsUndecodableFileName(const QByteArray& name)
{
    const bool ascii = std::all_of(name.cbegin(), name.cend(), [](char c) { return uchar(c) < 0x80; });
    return !ascii && QFile::encodeName(QFile::decodeName(name)) != name;
}

QString UndecodableFileNameMeaning(const QByteArray& name)
{
    return QStringDecoder("windows-1252").decode(name);
}

QString NumberedFileName(const QString& name, int n, bool folder)
{
    const qsizetype dot = folder ? -1 : name.lastIndexOf(QLatin1Char('.'));
    const QString number = QLatin1Char('-') + QString::number(n);
    return dot > 0 ? name.left(dot) + number + name.mid(dot) : name + number;
}

QString ExtractFileNameWithoutExt(const QString& path)
{
    const QString name = path.mid(path.lastIndexOf(kSlash) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

QString ExtractParentDir(const QString& folder)
{
    QString s = IncludeTrailingSlash(folder);
    s.chop(1);
    const qsizetype slash = s.lastIndexOf(kSlash);
    return slash < 0 ? s : s.left(slash);
}

QString ProgramDriveRoot()
{
    QString programDir = AAA.ProgramDir;
    if (programDir.isEmpty() && QCoreApplication::instance())
        programDir = QCoreApplication::applicationDirPath();
    if (programDir.isEmpty())
        return QString();
    const QStorageInfo storage(programDir);
    return storage.isValid() ? storage.rootPath() : QString();
}

QString PathToPortableOn(const QString& path, const QString& driveRoot)
{
    if (driveRoot.isEmpty() || !path.startsWith(kSlash))
        return path;
    const QString root = withoutTrailingSlashes(driveRoot);
    if (path != root && !path.startsWith(root + kSlash))
        return path;
    // The root itself is "$:/": a bare "$:" would not be read back as a path.
    const QString rest = path.mid(root.size());
    return QStringLiteral("$:") + (rest.isEmpty() ? QString(kSlash) : rest);
}

QString PathFromPortableOn(const QString& path, const QString& driveRoot)
{
    if (path.size() <= 2 || path.at(1) != QLatin1Char(':')
        || (path.at(0) != QLatin1Char('$') && path.at(0) != QLatin1Char(':')))
        return path;
    QString rest = path.mid(2);
    // "$:/..." is written here, where a backslash is an ordinary character
    // of a file name; "$:\Notes\sub" is the Windows form of older settings.
    if (!rest.startsWith(kSlash)) {
        rest.replace(QLatin1Char('\\'), kSlash);
        if (!rest.startsWith(kSlash))
            rest.prepend(kSlash);
    }
    const QString root = withoutTrailingSlashes(driveRoot);
    return root + rest;
}

QString PathToPortable(const QString& path)
{
    return PathToPortableOn(path, ProgramDriveRoot());
}

QString PathFromPortable(const QString& path)
{
    if (path.size() <= 2 || path.at(1) != QLatin1Char(':'))
        return path;
    return PathFromPortableOn(path, ProgramDriveRoot());
}

QString FileUrlToPath(const QString& url)
{
    const QString scheme = QStringLiteral("file://");
    if (!url.startsWith(scheme, Qt::CaseInsensitive))
        return url;
    QString rest = RemoveUrlQuery(RemoveUrlAnchor(url)).mid(scheme.size());
    // "file://localhost/path" names this computer, as "file:///path" does.
    const QLatin1String localHost("localhost/");
    if (rest.startsWith(localHost, Qt::CaseInsensitive))
        rest.remove(0, localHost.size() - 1);
    // Only local links: "file:///path". Any other host names another computer.
    if (!rest.startsWith(kSlash))
        return QString();
    QString path = UrlDecode(rest);
    bool eightBit = true;
    for (const QChar c : path)
        if (c.unicode() > 255)
            eightBit = false;
    if (eightBit) {
        const QByteArray bytes = path.toLatin1();
        if (IsUtf8Bytes(bytes))
            path = QString::fromUtf8(bytes);
    }
    path.replace(QLatin1String("%20"), QLatin1String(" "));
    path.replace(QLatin1String("%23"), QLatin1String("#"));
    path.replace(QLatin1String("%26"), QLatin1String("&"));
    if (path.contains(QChar(u'\0')))
        return QString();
    while (path.contains(QLatin1String("//")))
        path.replace(QLatin1String("//"), QLatin1String("/"));
    return path;
}
