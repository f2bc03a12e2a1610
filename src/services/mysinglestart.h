#pragma once
// One running instance per user. The first start listens on a per-user local
// socket; a later start finds it there, asks it to restore its window
// (passing on the launcher's activation token) and ends. Once the data
// folders are known, the running instance also holds a lock in its
// configuration folder, so that a start on the same data finds it even
// when it looked for the socket elsewhere. Other programs use
// the same socket to send the open command, which asks the running instance
// to open a note file in a new tab. The wire form is described in README.md
// ("Open command of other programs").
//
// How the program block uses it:
//
//     // StartupActivationToken (windowactivation.h) before the application object,
//     // which takes the variables for its own first window:
//     const QByteArray token = StartupActivationToken();
//     QApplication app(argc, argv);
//     const SingleStartOutcome start = StartSingleInstance(app.arguments(), token);
//     if (!start.ContinueStart)
//         return start.ExitCode;
//     ... the main window connects to SingleStartEvents() before app.exec() ...
//     HoldSingleStartMessages(true);   // while the main window is made; its
//                                      // creation calls ClaimDataFolder
//     HoldSingleStartMessages(false);  // once it is shown
//     EndSingleInstance();                               // at the very end
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

// The marks that name the socket: "QV-Quorvane-7.1-<uid>".
inline constexpr char SingleStartMark[] = "QV-Quorvane";
inline constexpr char SingleStartVersion[] = "7.1";

// The text a later start with the uninstall switch shows before it ends.
inline constexpr char SingleStartUninstallError[] =
    "Error: Cannot remove configurations and bookmarks, seems that another copy of QV-Quorvane is running!";

// The one command of the open command that is acted on.
inline constexpr char OpenCommandName[] = "OpenZRKPageInNewTab";

// What the running instance hears from later starts and other programs.
// Both signals are queued: they arrive from the event loop, never inside
// another handler.
class TSingleStartEvents : public QObject
{
    Q_OBJECT
signals:
    // A later start of the program: restore the window from the tray and
    // bring it to the front (ActivateWindowWithToken, windowactivation.h).
    void RestoreWindowRequested(const QByteArray& activationToken);
    // The open command for an existing note file (already checked with
    // IsOpenableNoteFile): activate its tab, or open it in a new tab. The
    // window is not restored for it.
    void OpenNoteRequested(const QString& fileName);
};

struct SingleStartOutcome
{
    bool ContinueStart = true; // false: end this process now with ExitCode
    int ExitCode = 0;
};

// The start-up check. Call it once, after the application object exists and
// before any window. When another instance answers on the socket, it is
// asked to restore its window; this process then ends with 0, or with 1
// after the error message when the arguments hold the uninstall switch
// ("/uninstall" or "-uninstall", any case). When nothing answers, a stale
// socket is removed and this process listens: it is the running instance.
SingleStartOutcome StartSingleInstance(const QStringList& arguments, const QByteArray& activationToken);
// The same check on a given socket path (the tests use a folder of their own).
SingleStartOutcome StartSingleInstanceAt(const QString& socketPath, const QStringList& arguments,
                                         const QByteArray& activationToken);

// The socket of this user, or empty when no private folder can be had.
QString SingleInstanceSocketPath();

// The second guard, once the data folders are known: the running instance
// holds an exclusive lock on a file in its configuration folder that names
// the host and the socket it listens on. A start whose socket check found
// nobody (its runtime folder differs, for example a login without
// XDG_RUNTIME_DIR) but whose configuration folder is held by another
// process hands over to the socket named there, like a later start does
// (same outcome, same uninstall message). When that instance does not
// answer (it may be closing: it stops answering first), the start waits
// a few seconds for the claim, then goes on; it also goes on when the file
// cannot be made. A claim this process holds on another folder is given up
// first.
SingleStartOutcome ClaimDataFolder(const QString& configDir, const QStringList& arguments,
                                   const QByteArray& activationToken);
// The lock file of ClaimDataFolder in a configuration folder (its ".tmp"
// ending keeps it out of the backups).
QString DataFolderClaimFileName(const QString& configDir);
// True when the last ClaimDataFolder found the folder held by another
// process that did not answer: both run on the same data, so nothing that
// belongs to the other one's saves may be tidied away.
bool DataFolderInUseElsewhere();
// The activation token that StartSingleInstance was given.
QByteArray StartActivationToken();

// Connects to the running instance at the socket path; true when one
// answered (the connection is kept for the hand-over).
bool FindRunningInstance(const QString& socketPath);

// True for a program file not named "quorvane" with a "<program>.mad" file
// beside it: such a test build skips the check and starts alongside.
bool SkipSingleInstanceCheck(const QString& programFile);

// The signals of the running instance. Always valid until EndSingleInstance.
TSingleStartEvents* SingleStartEvents();

// While held (the program block holds them while the main window is being
// made, when a message box of the start may run an event loop), restore
// requests and open commands wait; releasing the hold sends them on in the
// order they came.
void HoldSingleStartMessages(bool hold);
// How many messages wait for the hold to end.
int HeldSingleStartMessageCount();

// True while this process listens as the running instance.
bool SingleInstanceIsListening();

// Stops listening, removes the socket and gives up the claim on the data
// folder, so that a new process (a restart of the program) can become the
// running instance. Later messages are lost.
void ReleaseSingleInstance();

// The start of the close: a later start no longer hands over to this
// instance (which would not come back), it starts anew and waits for the
// claim on the data folder, which this process keeps until its end.
void StopAnsweringLaterStarts();

// The end of the unit: releases the socket and frees the signal object.
void EndSingleInstance();

// The open command's text: key=value lines (8-bit, ending at the first zero
// byte; leading blanks and control characters of a line are skipped; keys
// compare without regard to ASCII case, values exactly). Returns the file
// named by "VxtFile", URL-decoded, when "Command" is "OpenZRKPageInNewTab";
// else empty.
QString OpenCommandFileName(const QByteArray& text);

// True for a file the open command may open: an absolute path without
// control characters naming an existing regular file with a note extension
// (".rvf", ".rvfenc", ".tbl", ".dgr", any case).
bool IsOpenableNoteFile(const QString& fileName);
