#pragma once
// TQVProgress: the program's shared wait window. A non-modal dialog that
// the user cannot close, with a bold caption line and an HTML text, shown
// centred on a form while the main window does a long job. It also holds a
// gauge, a progress bar and a Cancel button, which ShowProgressWindow keeps
// hidden.
//
// There is one window per process: the first ShowProgressWindow creates it
// (owned by the main window), later calls reuse it, CloseProgressWindow
// frees it. While in use it is hidden together with the main window
// (minimize, tray) and shown again by ReshowProgressWindow.
#include <QDialog>
#include <QString>

class QLabel;
class QProgressBar;
class QPushButton;
class TQVGauge;
class TQVHtmLabel;
class TQVLabel;
class TQVPanel;

class TQVProgress : public QDialog
{
    Q_OBJECT
public:
    explicit TQVProgress(QWidget* owner = nullptr);

    QWidget* Panel1 = nullptr;
    QWidget* Panel4 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    TQVPanel* QVPanel1 = nullptr;
    TQVPanel* PanelCancel = nullptr;
    QPushButton* pbCancel = nullptr;
    TQVGauge* QVGauge1 = nullptr;
    TQVHtmLabel* QVHtmLabel1 = nullptr;
    TQVLabel* labelCaption = nullptr;
    // Set by the Cancel button (when a caller shows it).
    bool Cancelled = false;

    void FormCreate();
    void FormShow();
    // Closing is always refused.
    bool FormCloseQuery() const { return false; }
    void FormDeactivate();
    void pbCancelClick();
    // The message the window posts to itself on deactivation (the custom
    // event QEvent::User + 124): brings it to the front while visible,
    // unless a modal box or dialog is open over the program.
    void WMMyBringToFront();
    bool MayComeToFront() const;

    // Esc does not close the window.
    void reject() override {}

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void customEvent(QEvent* event) override;
    // The owner going away (hidden or minimized) hides the window with it.
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// True from ShowProgressWindow to CloseProgressWindow.
extern bool ProgressWindowInUse;

// Shows the shared window with a caption and a text (line breaks CR LF
// become line breaks of the HTML), centred on form, else on the main
// window, else at (ScaleToDpi(20), ScaleToDpi(20)). The window becomes
// visible only while the main window is visible and not minimized.
void ShowProgressWindow(QWidget* form, const QString& caption, const QString& text);
// Shows the window again when it is in use but hidden (the main window came
// back from the tray or the task bar).
void ReshowProgressWindow();
// Frees the window; nothing when none exists.
void CloseProgressWindow();
// The shared window; none when there is none.
TQVProgress* ProgressWindow();
