/*
 * Keeps one shared progress window that callers open, fill and close through free functions.
 * ShowProgressWindow creates it on first use, or resets the existing one, and ReshowProgressWindow
 * shows it again after it was hidden along with its owner. CloseProgressWindow destroys it. While
 * visible, the window returns to the front after losing activation, unless another modal window is
 * open; this goes through a posted event, from changeEvent to customEvent.
 */
#include "qvProgress.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "QVHtmLabel.h"
#include "QVLabel.h"
#include "QVPanel.h"
#include "mytool_forms.h"
#include "qvGauge.h"

// Set by ShowProgressWindow and cleared by CloseProgressWindow. It stays true while the window is
// merely hidden, which is how ReshowProgressWindow knows to bring it back.
bool ProgressWindowInUse = false;

namespace {

// The main window is the parent and deletes this window with itself; QPointer then becomes null
// instead of dangling.
QPointer<TQVProgress> sharedWindow;

QString applicationTitle()
{
    const QString title = QGuiApplication::applicationDisplayName();
    return title.isEmpty() ? QStringLiteral("QV-Quorvane") : title;
}

} // namespace

TQVProgress::TQVProgress(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("QVProgress"));
    setModal(false);
    setMinimumSize(300, 133);
    resize(314, 198);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAutoFillBackground(true);
    QPalette white = Panel1->palette();
    white.setColor(QPalette::Window, Qt::white);
    Panel1->setPalette(white);
    auto* panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(10, 10, 10, 10);

    auto* captionRow = new QHBoxLayout();
    QVGauge1 = new TQVGauge(Panel1);
    QVGauge1->setObjectName(QStringLiteral("QVGauge1"));
    QVGauge1->setFixedSize(26, 26);
    captionRow->addWidget(QVGauge1);
    labelCaption = new TQVLabel(Panel1);
    labelCaption->setObjectName(QStringLiteral("labelCaption"));
    QFont captionFont = labelCaption->font();
    captionFont.setBold(true);
    labelCaption->setFont(captionFont);
    labelCaption->Setaaa_FontIncSize(2);
    QPalette captionPalette = labelCaption->palette();
    captionPalette.setColor(QPalette::WindowText, qvcolor::ToQColor(TColor(0xC56A31)));
    labelCaption->setPalette(captionPalette);
    captionRow->addWidget(labelCaption, 1);
    panelLayout->addLayout(captionRow);

    QVPanel1 = new TQVPanel(Panel1);
    QVPanel1->setObjectName(QStringLiteral("QVPanel1"));
    auto* textLayout = new QVBoxLayout(QVPanel1);
    textLayout->setContentsMargins(0, 4, 0, 0);
    QVHtmLabel1 = new TQVHtmLabel(QVPanel1);
    QVHtmLabel1->setObjectName(QStringLiteral("QVHtmLabel1"));
    textLayout->addWidget(QVHtmLabel1, 1);
    panelLayout->addWidget(QVPanel1, 1);

    Panel4 = new QWidget(Panel1);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    auto* barLayout = new QVBoxLayout(Panel4);
    barLayout->setContentsMargins(0, 0, 0, 0);
    ProgressBar1 = new QProgressBar(Panel4);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    barLayout->addWidget(ProgressBar1);
    panelLayout->addWidget(Panel4);

    PanelCancel = new TQVPanel(this);
    PanelCancel->setObjectName(QStringLiteral("PanelCancel"));
    PanelCancel->SetMyLineUpper(true);
    auto* cancelLayout = new QHBoxLayout(PanelCancel);
    cancelLayout->addStretch(1);
    pbCancel = new QPushButton(QStringLiteral("Cancel"), PanelCancel);
    pbCancel->setObjectName(QStringLiteral("pbCancel"));
    cancelLayout->addWidget(pbCancel);
    connect(pbCancel, &QPushButton::clicked, this, &TQVProgress::pbCancelClick);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1, 1);
    layout->addWidget(PanelCancel);

    // The filter lets the window follow its owner; without an owner there is nothing to watch.
    if (owner)
        owner->installEventFilter(this);
    FormCreate();
}

bool TQVProgress::eventFilter(QObject* watched, QEvent* event)
{
    // Hides the window when the owner is hidden or minimized. The event still goes on to the
    // owner, since the base class result is returned, and ProgressWindowInUse is left alone.
    if (watched == parent() && isVisible()) {
        auto* owner = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Hide || (event->type() == QEvent::WindowStateChange && owner->isMinimized()))
            hide();
    }
    return QDialog::eventFilter(watched, event);
}

void TQVProgress::FormCreate()
{
    PrepareForm(this);
}

void TQVProgress::FormShow()
{
    // The title is read at each show, so a display name set after construction still appears.
    setWindowTitle(applicationTitle());
}

void TQVProgress::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TQVProgress::closeEvent(QCloseEvent* event)
{
    // Close events arrive accepted, so ignoring this one is what keeps the window open when
    // FormCloseQuery refuses.
    if (!FormCloseQuery())
        event->ignore();
}

void TQVProgress::FormDeactivate()
{
    // Posting defers the raise until the current activation change has been handled. The event
    // number must match the one tested in customEvent.
    if (isVisible())
        QCoreApplication::postEvent(this, new QEvent(QEvent::Type(QEvent::User + 124)));
}

void TQVProgress::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // ActivationChange arrives both on gaining and on losing activation; only the loss matters
    // here.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        FormDeactivate();
}

void TQVProgress::customEvent(QEvent* event)
{
    if (int(event->type()) == QEvent::User + 124)
        WMMyBringToFront();
    else
        QDialog::customEvent(event);
}

bool TQVProgress::MayComeToFront() const
{
    if (!isVisible())
        return false;
    // A message or question opened meanwhile waits for its answer in front:
    // the window must not cover it.
    const QWidget* modal = QApplication::activeModalWidget();
    return !modal || modal == this;
}

void TQVProgress::WMMyBringToFront()
{
    // Tested when the posted event arrives, not when it was sent, because the window may have been
    // hidden or a modal window opened in between.
    if (MayComeToFront())
        raise();
}

void TQVProgress::pbCancelClick()
{
    // The click only records the request in Cancelled; the window stays open. Disabling the button
    // shows that the click was taken, and the next ShowProgressWindow resets both.
    Cancelled = true;
    pbCancel->setEnabled(false);
}

// ---------------------------------------------------------------------------
// The shared window
// ---------------------------------------------------------------------------

TQVProgress* ProgressWindow()
{
    // Null before the first ShowProgressWindow and after CloseProgressWindow, so callers must
    // check the result.
    return sharedWindow.data();
}

void ShowProgressWindow(QWidget* form, const QString& caption, const QString& text)
{
    QWidget* mainForm = MainFormWidget();
    if (!sharedWindow)
        sharedWindow = new TQVProgress(mainForm);
    TQVProgress* window = sharedWindow.data();

    // The window may be left over from an earlier call, so the state of that use is cleared. The
    // cancel panel, progress bar and gauge start hidden, and a caller that wants them must show
    // them after this call.
    window->Cancelled = false;
    window->PanelCancel->hide();
    window->pbCancel->setEnabled(true);
    window->resize(window->width(), ScaleToDpi(200));
    window->labelCaption->setText(caption);
    QString html = text;
    // Only CR LF pairs become HTML breaks; a lone line feed is passed on unchanged.
    html.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"), Qt::CaseInsensitive);
    window->QVHtmLabel1->setText(html);
    window->ProgressBar1->hide();

    // Centred on the form, else on the main window (integer halves rounded
    // toward zero), else near the desktop's corner.
    QWidget* centre = form ? form : mainForm;
    if (centre) {
        const QRect frame = centre->frameGeometry();
        // For a frame at left 100 and 801 wide and a window 314 wide, this gives 100 + 400 - 157 =
        // 343.
        window->move(frame.left() + frame.width() / 2 - window->width() / 2,
                     frame.top() + frame.height() / 2 - window->height() / 2);
    } else {
        window->move(ScaleToDpi(20), ScaleToDpi(20));
    }

    window->QVGauge1->hide();
    // Disabling also stops the gauge's timer through its changeEvent, so a hidden gauge does not
    // keep ticking. Enabling it again starts the run.
    window->QVGauge1->setEnabled(false);
    // Set even if the window is not shown below, so that ReshowProgressWindow can show it once the
    // main window is back.
    ProgressWindowInUse = true;

    if (mainForm && mainForm->isVisible() && !mainForm->isMinimized()) {
        window->show();
        // Gives the window a chance to paint before the caller goes on with work that may block
        // the event loop. User input is held back, so no click can start another action in the
        // middle of this call.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

void ReshowProgressWindow()
{
    if (ProgressWindowInUse && sharedWindow && !sharedWindow->isVisible())
        sharedWindow->show();
}

void CloseProgressWindow()
{
    if (!sharedWindow)
        return;
    ProgressWindowInUse = false;
    // Deletion is immediate and resets the QPointer, so the next ShowProgressWindow builds a new
    // window. A plain pointer kept from ProgressWindow must not be used afterwards.
    delete sharedWindow.data();
}
