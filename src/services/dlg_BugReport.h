#pragma once
// The dialog that shows the error log "quorvane.err" of the configuration
// folder and sends or deletes it.
#include <QDialog>

class QPlainTextEdit;
class QToolBar;
class QToolButton;

class TdlgBugReport : public QDialog
{
    Q_OBJECT
public:
    explicit TdlgBugReport(QWidget* parent = nullptr);

    QPlainTextEdit* PlusMemo1 = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QToolButton* pbSendBugReport = nullptr;
    QToolButton* pbDeleteErrorLog = nullptr;

    // Sends the memo's text (SendBugReport with the program's language).
    void pbSendBugReportClick();
    // Asks, then deletes the log with the retry question; "Done" and the
    // dialog closes, or "Could not delete bug report!".
    void pbDeleteErrorLogClick();
};
