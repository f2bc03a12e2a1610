/*
 * Builds a dialog whose memo takes a copy of the error log once, at construction, and whose two
 * buttons act on different things: sending passes on the memo's present text, while deleting
 * removes the log file itself. Nothing here rereads the log later, so lines written to it while
 * the dialog is open do not show up.
 */
#include "dlg_BugReport.h"

#include "MyExceptionHandler.h"
#include "myglobal.h"
#include "mytool.h"
#include "mytool_forms.h"

#include <QPlainTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TdlgBugReport::TdlgBugReport(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgBugReport"));
    setWindowTitle(QStringLiteral("Show/Report error log"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    setSizeGripEnabled(true);
    resize(640, 420);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    pbSendBugReport = new QToolButton(ToolBar1);
    pbSendBugReport->setObjectName(QStringLiteral("pbSendBugReport"));
    pbSendBugReport->setToolButtonStyle(Qt::ToolButtonTextOnly);
    pbDeleteErrorLog = new QToolButton(ToolBar1);
    pbDeleteErrorLog->setObjectName(QStringLiteral("pbDeleteErrorLog"));
    pbDeleteErrorLog->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolBar1->addWidget(pbSendBugReport);
    ToolBar1->addWidget(pbDeleteErrorLog);

    PlusMemo1 = new QPlainTextEdit(this);
    PlusMemo1->setObjectName(QStringLiteral("PlusMemo1"));
    // A screen reader names the log text by the dialog.
    PlusMemo1->setAccessibleName(windowTitle());
    PlusMemo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    PlusMemo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    PlusMemo1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    PlusMemo1->setFont(UIFixedFont());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(PlusMemo1, 1);

    PrepareForm(this);

    pbSendBugReport->setText(EnglishOrGerman(QStringLiteral("Send bug report"), QStringLiteral("Bug-Report senden")));
    pbDeleteErrorLog->setText(
        EnglishOrGerman(QStringLiteral("Delete bug report"), QStringLiteral("Bug-Report l\u00F6schen")));
    connect(pbSendBugReport, &QToolButton::clicked, this, &TdlgBugReport::pbSendBugReportClick);
    connect(pbDeleteErrorLog, &QToolButton::clicked, this, &TdlgBugReport::pbDeleteErrorLogClick);

    const QString log = ErrorLogFile();
    QString text;
    // If either call fails, the memo stays empty and the dialog opens without a message.
    if (FileExistsEx(log) && LoadTextFile(log, text))
        PlusMemo1->setPlainText(text);
}

void TdlgBugReport::pbSendBugReportClick()
{
    // The constructor does not make the memo read-only, so what the user adds or cuts there goes
    // into the report; the file keeps its old text.
    SendBugReport(AAA.Language, PlusMemo1->toPlainText());
}

void TdlgBugReport::pbDeleteErrorLogClick()
{
    // Any answer but Yes, so No and Cancel alike, leaves both the file and the dialog alone.
    if (AskYesNoCancel(EnglishOrGerman(QStringLiteral("Delete bug report"), QStringLiteral("Bug-Report l\u00F6schen")))
        != IDYES)
        return;
    if (DeleteFileWithRetry(ErrorLogFile(), true)) {
        ShowInfoMessage(QStringLiteral("Done"));
        // Only a successful deletion closes the dialog; after a failure it stays open with the
        // memo's text, so the user can still send it or try again.
        accept();
    } else {
        ShowInfoMessage(QStringLiteral("Could not delete bug report!"));
    }
}
