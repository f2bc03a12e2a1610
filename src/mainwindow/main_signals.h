#pragma once
// The termination signals SIGTERM, SIGINT and SIGHUP end the program the way
// its close command does. The signal handler only writes the signal's number
// into a pipe; a socket notifier on the pipe's other end hands it to the
// event loop (nested loops of modal dialogs included), where Received is
// emitted.
//
// The program block installs the handlers early, before the main window is
// created, and creates the TTerminationSignals object once the main window
// can receive them: a signal that arrives in between waits in the pipe and
// is delivered as soon as the event loop runs.
#include <QObject>

#include <functional>

class QSocketNotifier;

// Installs the handlers of the three signals (once per process). False when
// the pipe or a handler could not be set up (the signals then keep their
// default action).
bool InstallTerminationSignalHandlers();

class TTerminationSignals : public QObject
{
    Q_OBJECT
public:
    // Installs the handlers when that has not been done and listens on the
    // pipe.
    explicit TTerminationSignals(QObject* parent = nullptr);
    ~TTerminationSignals() override;

    // False when the pipe or a handler could not be set up (the signals then
    // keep their default action).
    bool IsInstalled() const { return FNotifier != nullptr; }

signals:
    void Received(int signalNumber);

private:
    void readPipe();

    QSocketNotifier* FNotifier = nullptr;
};

// Replaces the message and question boxes by an unattended stand-in for the
// rest of the process: questions get their cautious answer (No, Cancel),
// messages are written to the error output. Used while the program closes
// because of a signal, when nobody may be there to answer.
void InstallUnattendedDialogs();

// Qt's X11 and Wayland platforms end the process with exit() when the
// connection to the display breaks (the X server or the compositor died, a
// remote session dropped), right after a warning that says so; the window's
// close, and with it the saving of what was typed, would never run. The
// watch calls Lost on that warning, on the window's thread, before Qt ends
// the process: once, and only from the thread of the application object.
// An empty function ends the watch.
void WatchForDisplayLoss(std::function<void()> lost);

// True once the watch has reported the display as lost: from then on nothing
// may show a window or run the event loop (each round of it would end the
// process at once).
bool DisplayConnectionLost();

// Whether a Qt message is the platform's last word before it ends the
// process because the display connection broke.
bool IsDisplayLossMessage(const QString& message);
