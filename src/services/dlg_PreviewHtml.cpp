/*
 * Shows a printable HTML page in a browser control under a small toolbar. The constructor builds
 * the window and wires its signals; printing and the further preview are then handed straight to
 * the browser control. Whoever opens the window loads the page through wbPreview. Close and Escape
 * share one handler, so both end the dialog as rejected.
 */
#include "dlg_PreviewHtml.h"

#include <QAction>
#include <QEvent>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include "myWebBrowser.h"
#include "mytool_forms.h"

TdlgPreviewHtml::TdlgPreviewHtml(QWidget* AOwner)
    : QDialog(AOwner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Print Preview"));
    ToolBar = new QToolBar(this);
    TBXItem4 = ToolBar->addAction(QStringLiteral("Print"));
    mnuPrintPreview = ToolBar->addAction(QStringLiteral("Print Preview"));
    ToolBar->addSeparator();
    TBXItem5 = ToolBar->addAction(QStringLiteral("Close"));
    ActionESC = new QAction(this);
    // Escape sits on an action of its own that belongs to the dialog; without addAction its
    // shortcut would not work, because the action is not on the toolbar.
    ActionESC->setShortcut(QKeySequence(Qt::Key_Escape));
    addAction(ActionESC);

    wbPreview = new TMyWebBrowser(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar);
    layout->addWidget(wbPreview, 1);

    connect(TBXItem4, &QAction::triggered, this, &TdlgPreviewHtml::TBXItem4Click);
    connect(mnuPrintPreview, &QAction::triggered, this, &TdlgPreviewHtml::mnuPrintPreviewClick);
    connect(TBXItem5, &QAction::triggered, this, &TdlgPreviewHtml::ActionESCExecute);
    connect(ActionESC, &QAction::triggered, this, &TdlgPreviewHtml::ActionESCExecute);
    connect(wbPreview, &TMyWebBrowser::OnLinkClicked, this, &TdlgPreviewHtml::wbPreviewNewWindow2);

    resize(ScaleToDpi(614), ScaleToDpi(484));
    MakeToolbarButtonsTabStops(ToolBar);
    // Runs last, so PrepareForm gets a window whose controls and layout are complete.
    FormCreate();
}

TdlgPreviewHtml::~TdlgPreviewHtml() = default;

void TdlgPreviewHtml::FormCreate()
{
    PrepareForm(this);
}

void TdlgPreviewHtml::FormActivate()
{
    wbPreview->ActivateDocument();
}

void TdlgPreviewHtml::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // ActivationChange arrives when the window gains and when it loses activation; isActiveWindow
    // keeps only the gain.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TdlgPreviewHtml::TBXItem4Click()
{
    wbPreview->Print();
}

void TdlgPreviewHtml::mnuPrintPreviewClick()
{
    wbPreview->PrintPreview();
}

void TdlgPreviewHtml::ActionESCExecute()
{
    reject();
}

void TdlgPreviewHtml::wbPreviewNewWindow2(const QUrl& url)
{
    // The browser has not followed the link; the preview opens nothing.
    Q_UNUSED(url);
}
