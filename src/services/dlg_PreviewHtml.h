#pragma once
// TdlgPreviewHtml: the print preview window of the HTML list prints (to-do
// list, calendar table, contacts).
//
//     TdlgPreviewHtml preview(mainWindow);
//     preview.wbPreview->NavigateEx(fileName);
//     ExecPreviewWindow(preview);   // dlg_Preview.h: modal, PreviewMaximized
//
// The page is shown in the program's own browser control, which follows no
// link and loads nothing from the network.
#include <QDialog>

class QAction;
class QToolBar;
class QUrl;
class TMyWebBrowser;

class TdlgPreviewHtml : public QDialog
{
    Q_OBJECT
public:
    explicit TdlgPreviewHtml(QWidget* AOwner = nullptr);
    ~TdlgPreviewHtml() override;

    QToolBar* ToolBar = nullptr;
    QAction* TBXItem4 = nullptr;        // "Print"
    QAction* mnuPrintPreview = nullptr; // "Print Preview"
    QAction* TBXItem5 = nullptr;        // "Close"
    QAction* ActionESC = nullptr;
    TMyWebBrowser* wbPreview = nullptr;

    void FormCreate();
    // The page gets the keyboard focus whenever the window is activated.
    void FormActivate();
    void TBXItem4Click();
    void mnuPrintPreviewClick();
    void ActionESCExecute();
    // A link of the page that would open another page or window: nothing
    // opens.
    void wbPreviewNewWindow2(const QUrl& url);

protected:
    void changeEvent(QEvent* event) override;
};
