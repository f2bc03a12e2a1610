// The program block of QV-Quorvane: the single-instance check, the services,
// the main window and the reminder window, the event loop, and the end in
// the reverse order (the main window and its notes before the services, the
// file lock last).
#include <QByteArray>

#include "MyExceptionHandler.h"
#include "main.h"
#include "main_signals.h"
#include "mySkin.h"
#include "myicons.h"
#include "mynote.h"
#include "mysinglestart.h"
#include "mytool_start.h"
#include "mytool_system.h"
#include "windowactivation.h"

int main(int argc, char** argv)
{
    // The launcher's activation token, read before the application object
    // takes it for its own first window.
    const QByteArray activationToken = StartupActivationToken();

    // A start minimized by the launcher behaves like "/minimize"; X11 and
    // Wayland pass no such show command, so the program starts normally.
    StartedMinimized = false;

    // The application object hands exceptions that escape an event handler
    // to the crash reporter.
    QVApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quorvane"));
    // No application display name: on X11 Qt appends it to every window
    // caption that does not end with it, and the captions already carry the
    // program's name.
    QApplication::setApplicationVersion(QStringLiteral("7.1"));
    QGuiApplication::setDesktopFileName(QStringLiteral("quorvane"));
    // The program ends when the main window closes, not when its last
    // visible window goes (the main window may be hidden in the tray).
    QApplication::setQuitOnLastWindowClosed(false);
    // Qt's dialog buttons in the desktop's language; the program's own texts
    // come from its language file.
    InstallQtTranslations(QLocale::system());

    StartServices();
    // Termination signals wait in their pipe until the main window takes them.
    InstallTerminationSignalHandlers();
    InitMyExceptionHandler();
    InitMySkin();
    InitIconTheme();

    const SingleStartOutcome start = StartSingleInstance(QApplication::arguments(), activationToken);
    if (!start.ContinueStart) {
        EndSingleInstance();
        DoneMyExceptionHandler();
        EndServices();
        return start.ExitCode;
    }

    // Each tab's note is a TMyNote.
    RegisterMyNoteFactory();
    auto* mainForm = new TfrmMain();
    QObject::connect(SingleStartEvents(), &TSingleStartEvents::RestoreWindowRequested, mainForm,
                     &TfrmMain::WMRestoreWindow);
    QObject::connect(SingleStartEvents(), &TSingleStartEvents::OpenNoteRequested, mainForm,
                     &TfrmMain::WMCopyData);
    // A later start while a message of the creation is open would show the
    // half-made window: its request waits until the window is complete.
    HoldSingleStartMessages(true);
    mainForm->FormCreate();
    CreateReminderWindow();

    // SIGTERM, SIGINT and SIGHUP close the program like its close command.
    TTerminationSignals terminationSignals;
    QObject::connect(&terminationSignals, &TTerminationSignals::Received, mainForm, &TfrmMain::CloseBySignal);

    // When the display goes away Qt ends the process at once: what was typed
    // is saved first.
    WatchForDisplayLoss([mainForm] { mainForm->CloseOnDisplayLoss(); });

    mainForm->show();
    HoldSingleStartMessages(false);
    const int exitCode = QApplication::exec();
    WatchForDisplayLoss({});

    // The main window with its notes first (each note deletes its lock file
    // through the file services), then the reminder window, then the
    // services in the reverse order of their start.
    delete mainForm;
    FreeReminderWindow();
    EndSingleInstance();
    DoneMyExceptionHandler();
    EndServices();
    return exitCode;
}
