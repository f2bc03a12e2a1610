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
