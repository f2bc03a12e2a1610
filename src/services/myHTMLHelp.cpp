/*
 * Builds a local-file URL for the help file and hands it to the desktop, or to a replacement
 * opener if one is set. Topic requests, direct or through the handler object, add the topic number
 * as the fragment. The start and end calls only create and drop the handler, so a topic can be
 * opened directly without them.
 */
#include "myHTMLHelp.h"

#include "myglobal.h"
#include "mytool.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>

#include <memory>

namespace {
bool started = false;
std::unique_ptr<TUseHTMLHelp> handler;
QString helpFile;
std::function<bool(const QUrl&)> urlOpener;

// An exception from the opener ends here as false, so a help request does not throw into its
// caller.
bool openUrl(const QUrl& url)
{
    try {
        if (urlOpener)
            return urlOpener(url);
        return QDesktopServices::openUrl(url);
    } catch (...) {
        return false;
    }
}

QUrl helpFileUrl()
{
    return QUrl::fromLocalFile(ApplicationHelpFile());
}
} // namespace

void SetApplicationHelpFile(const QString& fileName)
{
    helpFile = fileName;
}

QString ApplicationHelpFile()
{
    if (!helpFile.isEmpty())
        return helpFile;
    // Only the last suffix is cut: a program file "a.b.exe" gives "a.b.chm".
    const QString programName = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return IncludeTrailingSlash(ProgramFolder()) + programName + QStringLiteral(".chm");
}

bool LoadHtmlHelp()
{
    return urlOpener || qobject_cast<QGuiApplication*>(QCoreApplication::instance());
}

QUrl HelpContextUrl(int contextId)
{
    QUrl url = helpFileUrl();
    url.setFragment(QString::number(contextId));
    return url;
}

void ShowHelpContext(int contextId)
{
    if (LoadHtmlHelp())
        openUrl(HelpContextUrl(contextId));
}

void SetHelpUrlOpener(std::function<bool(const QUrl&)> opener)
{
    urlOpener = std::move(opener);
}

// True means the request was taken, even if opening failed; on false callHelp is left as it was.
bool TUseHTMLHelp::ApplicationHelp(int command, int contextId, const QString&, bool& callHelp)
{
    if (!LoadHtmlHelp())
        return false;
    callHelp = false;
    switch (command) {
    case HELP_CONTEXT:
    case HELP_CONTEXTPOPUP:
        openUrl(HelpContextUrl(contextId));
        break;
    case HELP_QUIT:
        break;
    case HELP_KEY:
    default:
        openUrl(helpFileUrl());
        break;
    }
    return true;
}

void InitHtmlHelp()
{
    if (started)
        return;
    started = true;
    handler = std::make_unique<TUseHTMLHelp>();
}

void DoneHtmlHelp()
{
    if (!started)
        return;
    started = false;
    // A pointer taken from HtmlHelpHandler earlier dangles from here on.
    handler.reset();
}

bool HtmlHelpStarted()
{
    return started;
}

TUseHTMLHelp* HtmlHelpHandler()
{
    return handler.get();
}
