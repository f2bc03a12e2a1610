#include "myBaseShellLink.h"

#include "mytool.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Characters that make an Exec argument need quotes.
bool isReservedExecChar(QChar ch)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    return reserved.contains(ch);
}

QString quoteExecArgument(const QString& argument)
{
    QString text = argument;
    text.replace(QLatin1Char('%'), QStringLiteral("%%"));
    bool needsQuotes = text.isEmpty();
    for (const QChar ch : text)
        if (isReservedExecChar(ch))
            needsQuotes = true;
    if (!needsQuotes)
        return text;
    QString quoted = QStringLiteral("\"");
    for (const QChar ch : text) {
        if (ch == QLatin1Char('"') || ch == QLatin1Char('`') || ch == QLatin1Char('$') || ch == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += ch;
    }
    return quoted + QLatin1Char('"');
}

// "%%" becomes "%", other field codes are dropped.
QString expandFieldCodes(const QString& argument, bool& fieldOnly)
{
    QString out;
    fieldOnly = false;
    bool hadField = false;
    for (qsizetype i = 0; i < argument.size(); ++i) {
        if (argument.at(i) == QLatin1Char('%') && i + 1 < argument.size()) {
            ++i;
            if (argument.at(i) == QLatin1Char('%'))
                out += QLatin1Char('%');
            else
                hadField = true;
            continue;
        }
        out += argument.at(i);
    }
    fieldOnly = hadField && out.isEmpty();
    return out;
}

QByteArray entryLine(const char* key, const QString& value)
{
    return QByteArray(key) + '=' + EscapeDesktopValue(value).toUtf8() + '\n';
}

} // namespace

QString EscapeDesktopValue(const QString& value)
{
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar ch = value.at(i);
        if (ch == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (ch == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (ch == QLatin1Char('\t'))
            out += QStringLiteral("\\t");
        else if (ch == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else if (ch == QLatin1Char(' ') && i == 0)
            out += QStringLiteral("\\s");
        else
            out += ch;
    }
    return out;
}

QString UnescapeDesktopValue(const QString& value)
{
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar ch = value.at(i);
        if (ch != QLatin1Char('\\') || i + 1 >= value.size()) {
            out += ch;
            continue;
        }
        const QChar next = value.at(++i);
        switch (next.unicode()) {
        case 's': out += QLatin1Char(' '); break;
        case 'n': out += QLatin1Char('\n'); break;
        case 't': out += QLatin1Char('\t'); break;
        case 'r': out += QLatin1Char('\r'); break;
        case '\\': out += QLatin1Char('\\'); break;
        default:
            out += QLatin1Char('\\');
            out += next;
            break;
        }
    }
    return out;
}

QString DesktopExecLine(const QString& program, const QStringList& arguments)
{
    QStringList parts{quoteExecArgument(program)};
    for (const QString& argument : arguments)
        parts << quoteExecArgument(argument);
    return parts.join(QLatin1Char(' '));
}

QStringList ParseDesktopExecLine(const QString& exec)
{
    QStringList parts;
    QString current;
    bool inQuotes = false;
    bool hasPart = false;
    const auto finish = [&]() {
        if (!hasPart)
            return;
        bool fieldOnly = false;
        const QString expanded = expandFieldCodes(current, fieldOnly);
        if (!fieldOnly)
            parts << expanded;
        current.clear();
        hasPart = false;
    };
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar ch = exec.at(i);
        if (inQuotes) {
            if (ch == QLatin1Char('\\') && i + 1 < exec.size()) {
                current += exec.at(++i);
            } else if (ch == QLatin1Char('"')) {
                inQuotes = false;
            } else {
                current += ch;
            }
        } else if (ch == QLatin1Char('"')) {
            inQuotes = true;
            hasPart = true;
        } else if (ch == QLatin1Char(' ') || ch == QLatin1Char('\t')) {
            finish();
        } else {
            current += ch;
            hasPart = true;
        }
    }
    if (inQuotes)
        return {};
    finish();
    return parts;
}

QStringList SplitArguments(const QString& commandLine)
{
    QStringList parts;
    QString current;
    QChar quote;
    bool hasPart = false;
    for (const QChar ch : commandLine) {
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
            else
                current += ch;
        } else if (ch == QLatin1Char('"') || ch == QLatin1Char('\'')) {
            quote = ch;
            hasPart = true;
        } else if (ch.isSpace()) {
            if (hasPart)
                parts << current;
            current.clear();
            hasPart = false;
        } else {
            current += ch;
            hasPart = true;
        }
    }
    if (hasPart)
        parts << current;
    return parts;
}

QString JoinArguments(const QStringList& arguments)
{
    QStringList parts;
    for (const QString& argument : arguments) {
        bool plain = !argument.isEmpty();
        for (const QChar ch : argument)
            if (ch.isSpace() || ch == QLatin1Char('"') || ch == QLatin1Char('\''))
                plain = false;
        if (plain)
            parts << argument;
        else if (argument.contains(QLatin1Char('"')))
            parts << QLatin1Char('\'') + argument + QLatin1Char('\'');
        else
            parts << QLatin1Char('"') + argument + QLatin1Char('"');
    }
    return parts.join(QLatin1Char(' '));
}

bool TMyBaseShellLink::Read()
{
    QByteArray bytes;
    if (LinkFile.isEmpty() || !LoadFileBytes(LinkFile, bytes))
        return false;
    bool inEntry = false;
    bool foundEntry = false;
    QString name, comment, exec, path, icon;
    for (QByteArray rawLine : bytes.split('\n')) {
        if (rawLine.endsWith('\r'))
            rawLine.chop(1);
        const QString line = QString::fromUtf8(rawLine);
        if (line.startsWith(QLatin1Char('['))) {
            inEntry = line.trimmed() == QLatin1String("[Desktop Entry]");
            foundEntry = foundEntry || inEntry;
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!inEntry || line.startsWith(QLatin1Char('#')) || equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = UnescapeDesktopValue(line.mid(equals + 1).trimmed());
        if (key == QLatin1String("Name"))
            name = value;
        else if (key == QLatin1String("Comment"))
            comment = value;
        else if (key == QLatin1String("Exec"))
            exec = value;
        else if (key == QLatin1String("Path"))
            path = value;
        else if (key == QLatin1String("Icon"))
            icon = value;
    }
    if (!foundEntry)
        return false;
    const QStringList command = ParseDesktopExecLine(exec);
    ProgramFile = command.value(0);
    Arguments = JoinArguments(command.mid(1));
    Description = comment.isEmpty() ? name : comment;
    IconFile = icon;
    WorkingDirectory = path;
    return true;
}

bool TMyBaseShellLink::Write()
{
    if (LinkFile.isEmpty())
        return false;
    if (WorkingDirectory.isEmpty() && !ProgramFile.isEmpty())
        WorkingDirectory = IncludeTrailingSlash(QFileInfo(ProgramFile).path());
    const QString name = Description.isEmpty() ? QFileInfo(LinkFile).completeBaseName() : Description;

    QByteArray text = "[Desktop Entry]\n";
    text += "Type=Application\n";
    text += "Version=1.0\n";
    text += entryLine("Name", name);
    if (!Description.isEmpty())
        text += entryLine("Comment", Description);
    text += entryLine("Exec", DesktopExecLine(ProgramFile, SplitArguments(Arguments)));
    if (!WorkingDirectory.isEmpty())
        text += entryLine("Path", WorkingDirectory);
    if (!IconFile.isEmpty())
        text += entryLine("Icon", IconFile);
    text += "Terminal=false\n";

    if (!SafeWriteFile(LinkFile, text))
        return false;
    QFile file(LinkFile);
    return file.setPermissions(file.permissions() | QFileDevice::ReadOwner | QFileDevice::WriteOwner
                               | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}
