#pragma once
// The bridge to the help viewer. Help topics are opened by number through
// the desktop (QDesktopServices): the help file's URL with the topic number
// as its fragment. A missing file or viewer is reported by the desktop, not
// by the program; help requests never show a message of their own.
#include <QString>
#include <QUrl>

#include <functional>

// Help commands of the application's help handler.
constexpr int HELP_CONTEXT = 0x0001;
constexpr int HELP_QUIT = 0x0002;
constexpr int HELP_CONTEXTPOPUP = 0x0008;
constexpr int HELP_KEY = 0x0101;

class TUseHTMLHelp
{
public:
    // Handles a help request: a context (or context pop-up) opens that topic,
    // a keyword opens the help file, quit does nothing (the viewer is another
    // program), anything else opens the help file. callHelp becomes false so
    // no other help is started. False when no viewer can be reached.
    bool ApplicationHelp(int command, int contextId, const QString& keyword, bool& callHelp);
};

// The help file; by default the program's name with ".chm" in the program
// folder. The main window sets it at start.
void SetApplicationHelpFile(const QString& fileName);
QString ApplicationHelpFile();

// True when help can be opened (a desktop to hand the URL to exists).
bool LoadHtmlHelp();
// Opens topic contextId of the help file; errors are swallowed.
void ShowHelpContext(int contextId);
// The URL ShowHelpContext opens.
QUrl HelpContextUrl(int contextId);

// Replaces the URL opener (tests); empty restores QDesktopServices.
void SetHelpUrlOpener(std::function<bool(const QUrl&)> opener);

// Start of the unit (creates the help handler object) and its end.
void InitHtmlHelp();
void DoneHtmlHelp();
bool HtmlHelpStarted();
// The help handler while the unit is started, else none.
TUseHTMLHelp* HtmlHelpHandler();
