#include "myWebBrowser.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QStyle>
#include <QTextDocument>
#include <QTextFrame>

#include <memory>

#include "dlg_Preview.h"
#include "mytool.h"
#include "mytranstext.h"
#include "qvdialogs.h"
#include "qvrichtext.h"

// ---------------------------------------------------------------------------
// Print dialog
// ---------------------------------------------------------------------------

namespace {

PrintDialogHandler& printDialogHandler()
{
    static PrintDialogHandler handler;
    return handler;
}

// The percentages a page may be zoomed to; others count as 100.
constexpr int MinimumZoom = 50;
constexpr int MaximumZoom = 500;
constexpr int DefaultZoom = 100;

bool isLoadableScheme(const QString& scheme)
{
    return scheme == QLatin1String("file") || scheme == QLatin1String("data");
}

// The bytes of a data: URL ("data:[type][;base64],payload"); false when the
// URL has no payload part.
bool decodeDataUrl(const QUrl& url, QByteArray& bytes)
{
    const QByteArray encoded = url.toEncoded();
    const int comma = encoded.indexOf(',');
    if (!encoded.startsWith("data:") || comma < 0)
        return false;
    const QByteArray header = encoded.mid(5, comma - 5).toLower();
    const QByteArray payload = QByteArray::fromPercentEncoding(encoded.mid(comma + 1));
    bytes = header.endsWith(";base64") ? QByteArray::fromBase64(payload) : payload;
    return true;
}

} // namespace

void SetPrintDialogHandler(PrintDialogHandler handler)
{
    printDialogHandler() = std::move(handler);
}

bool RunPrintDialog(QPrinter& printer, QWidget* owner, bool offerSelection)
{
    // A selection chosen for an earlier print is not one now.
    if (!offerSelection && printer.printRange() == QPrinter::Selection)
        printer.setPrintRange(QPrinter::AllPages);
    if (printDialogHandler())
        return printDialogHandler()(printer, owner);
    if (!WidgetDialogProvider::canShowDialogs())
        return false;
    QPrintDialog dialog(&printer, owner);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, offerSelection);
    return dialog.exec() == QDialog::Accepted;
}

bool ReportFailedPrint(const QPrinter& printer)
{
    if (printer.printerState() != QPrinter::Error)
        return false;
    const QString target =
        printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
    ShowInfoMessage(GetText(3403) + QStringLiteral("\r\n\r\n") + target);
    return true;
}

// ---------------------------------------------------------------------------
// The browsers alive and their shared event handling
// ---------------------------------------------------------------------------

// One per process. When a browser asks for the shared handling, the list
// watches the application's events and offers each to the first browser
// that the event's widget belongs to. The filter never consumes an event:
// the browser and the rest of the application still get it.
class WebBrowserList : public QObject
{
public:
    QList<TMyWebBrowser*> browsers;
    bool handlerInstalled = false;

    void install()
    {
        if (handlerInstalled || !qApp)
            return;
        qApp->installEventFilter(this);
        handlerInstalled = true;
    }

    void remove(TMyWebBrowser* browser)
    {
        browsers.removeOne(browser);
        if (handlerInstalled && browsers.isEmpty()) {
            if (qApp)
                qApp->removeEventFilter(this);
            handlerInstalled = false;
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!watched->isWidgetType())
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonRelease:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            break;
        default:
            return false;
        }
        auto* widget = static_cast<QWidget*>(watched);
        for (TMyWebBrowser* browser : std::as_const(browsers)) {
            if (browser->FDestroying)
                continue;
            if (widget == browser || browser->isAncestorOf(widget)) {
                browser->HandleSharedEvent(event);
                break;
            }
        }
        return false;
    }
};

namespace {

WebBrowserList& browserList()
{
    static WebBrowserList list;
    return list;
}

bool isEnterKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

// ---------------------------------------------------------------------------
// TMyWebBrowser
// ---------------------------------------------------------------------------

TMyWebBrowser::TMyWebBrowser(QWidget* AOwner) : QTextBrowser(AOwner), FZoom(DefaultZoom)
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
    FBaseFontSize = font().pointSizeF();
    connect(this, &QTextBrowser::anchorClicked, this, &TMyWebBrowser::HandleLinkClick);
    browserList().browsers.append(this);
}

TMyWebBrowser::~TMyWebBrowser()
{
    FDestroying = true;
    browserList().remove(this);
}

QUrl TMyWebBrowser::NavigationUrl(const QString& URL)
{
    if (URL.isEmpty())
        return QUrl(QStringLiteral("about:blank"));
    // A path of this system is always a local file, never a web address.
    if (URL.startsWith(QLatin1Char('/')))
        return QUrl::fromLocalFile(URL);
    // A bare host name is taken as a web address.
    if (!URL.contains(QLatin1Char(':')))
        return QUrl(QStringLiteral("http://") + URL);
    return QUrl(URL);
}

void TMyWebBrowser::NavigateEx(const QString& URL)
{
    const QUrl url = NavigationUrl(URL);
    FLocation = url.toString();
    FZoomApplied = false;
    if (isLoadableScheme(url.scheme().toLower())) {
        FBaseUrl = url;
        // The same file again is read again: the program rewrites its pages
        // under the same names.
        if (source() == url)
            reload();
        else
            setSource(url, QTextDocument::HtmlResource);
    } else {
        // about:blank, and pages from the network, which are never fetched.
        FBaseUrl = QUrl();
        clear();
    }
    clearHistory();
}

bool TMyWebBrowser::IsDocumentLoaded() const
{
    const QString location = FLocation.trimmed().toLower();
    return !location.isEmpty() && location != QLatin1String("about:blank");
}

QVariant TMyWebBrowser::loadResource(int type, const QUrl& name)
{
    QUrl url = name;
    if (url.isRelative()) {
        // Relative names only count next to a loaded local page.
        if (FBaseUrl.scheme() != QLatin1String("file"))
            return QVariant();
        url = FBaseUrl.resolved(name);
    }
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("data")) {
        QByteArray bytes;
        if (!decodeDataUrl(url, bytes))
            return QVariant();
        return bytes;
    }
    if (scheme != QLatin1String("file"))
        return QVariant();
    QVariant resource = QTextBrowser::loadResource(type, url);
    // The page itself is read in the character set its bytes hold: the
    // program writes its pages in UTF-8 also where the template's head
    // still names an older character set, and pages of other programs in
    // Windows-1252 name it as Latin-1 or not at all.
    if (type == QTextDocument::HtmlResource && resource.userType() == QMetaType::QByteArray)
        resource = qvrichtext::DecodeHtml(resource.toByteArray());
    return resource;
}

void TMyWebBrowser::HandleLinkClick(const QUrl& link)
{
    const QUrl target = link.isRelative() && FBaseUrl.isValid() ? FBaseUrl.resolved(link) : link;
    const bool samePage = link.toString().startsWith(QLatin1Char('#')) ||
                          (FBaseUrl.isValid() && target.hasFragment() &&
                           target.adjusted(QUrl::RemoveFragment) == FBaseUrl.adjusted(QUrl::RemoveFragment));
    if (samePage) {
        scrollToAnchor(target.fragment());
        return;
    }
    emit OnLinkClicked(target);
}

void TMyWebBrowser::ActivateDocument()
{
    setFocus(Qt::OtherFocusReason);
}

namespace {

// The pages of a document laid out for printing, in device pixels of the
// printer: margins of 2 cm around the text, the page number at the bottom
// right below the text. On a small page (a label or receipt printer) a
// margin takes at most an eighth of the printable width or height, so that
// three quarters of the page stay for the text instead of none of it.
struct BrowserPrintPages
{
    std::unique_ptr<QTextDocument> Document;
    QRectF Body;        // the text's place on every page
    QPointF PageNumber; // the right end of the page number's base line
};

BrowserPrintPages layOutBrowserPages(const QTextDocument& source, QPrinter& printer)
{
    BrowserPrintPages pages;
    const qreal width = printer.width();
    const qreal height = printer.height();
    const qreal marginX = qMin(2 / 2.54 * printer.logicalDpiX(), width / 8);
    const qreal marginY = qMin(2 / 2.54 * printer.logicalDpiY(), height / 8);
    pages.Body =
        QRectF(marginX, marginY, qMax<qreal>(1, width - 2 * marginX), qMax<qreal>(1, height - 2 * marginY));
    pages.Document.reset(source.clone());
    QTextDocument& doc = *pages.Document;
    doc.documentLayout()->setPaintDevice(&printer);
    QTextFrameFormat root = doc.rootFrame()->frameFormat();
    root.setMargin(0); // the page margins above take its place
    doc.rootFrame()->setFrameFormat(root);
    doc.setPageSize(pages.Body.size());
    const QFontMetricsF metrics(doc.defaultFont(), &printer);
    const qreal below = pages.Body.bottom() + metrics.ascent() + 5 * printer.logicalDpiY() / 72.0;
    pages.PageNumber = QPointF(pages.Body.right(), qMin(below, height - metrics.descent()));
    return pages;
}

} // namespace

bool TMyWebBrowser::PrintDocument(QPrinter& printer) const
{
    if (!IsDocumentLoaded())
        return false;
    // Printer margins of 2 mm where the printer has none, as text documents
    // are printed.
    if (printer.pageLayout().margins(QPageLayout::Millimeter).isNull())
        printer.setPageMargins(QMarginsF(2, 2, 2, 2), QPageLayout::Millimeter);
    QPainter painter;
    // A printer that cannot start is in its error state for the caller.
    if (!painter.begin(&printer))
        return true;
    const BrowserPrintPages pages = layOutBrowserPages(*document(), printer);
    const int pageCount = qMax(1, pages.Document->pageCount());

    // The pages the print dialog asked for, and the copies when the printer
    // does not make them itself.
    int firstPage = 1;
    int lastPage = pageCount;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        firstPage = printer.fromPage();
        lastPage = qMin(pageCount, printer.toPage() > 0 ? printer.toPage() : pageCount);
    }
    if (firstPage > lastPage) {
        painter.end();
        return true;
    }
    const bool lastFirst = printer.pageOrder() == QPrinter::LastPageFirst;
    const int copies = printer.supportsMultipleCopies() ? 1 : qMax(1, printer.copyCount());
    const int rounds = printer.collateCopies() ? copies : 1;
    const int copiesOfPage = printer.collateCopies() ? 1 : copies;
    const QRectF& body = pages.Body;

    auto printPage = [&](int page) {
        qvrichtext::DrawDocumentPage(painter, *pages.Document, body, page);
        painter.save();
        painter.setFont(QFont(pages.Document->defaultFont(), &printer));
        painter.setPen(Qt::black);
        const QString number = QString::number(page + 1);
        painter.drawText(QPointF(pages.PageNumber.x() - painter.fontMetrics().horizontalAdvance(number),
                                 pages.PageNumber.y()),
                         number);
        painter.restore();
    };

    bool started = false;
    for (int round = 0; round < rounds; ++round) {
        for (int i = 0; i <= lastPage - firstPage; ++i) {
            const int page = lastFirst ? lastPage - i : firstPage + i;
            for (int copy = 0; copy < copiesOfPage; ++copy) {
                if (printer.printerState() == QPrinter::Aborted ||
                    printer.printerState() == QPrinter::Error || (started && !printer.newPage())) {
                    painter.end();
                    return true;
                }
                printPage(page - 1);
                started = true;
            }
        }
    }
    painter.end();
    return true;
}

void TMyWebBrowser::Print()
{
    if (!IsDocumentLoaded())
        return;
    QPrinter printer(QPrinter::HighResolution);
    if (RunPrintDialog(printer, window()) && PrintDocument(printer))
        ReportFailedPrint(printer);
}

void TMyWebBrowser::PrintPreview()
{
    if (!IsDocumentLoaded())
        return;
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog dialog(&printer, window());
    // The preview draws its pages through it, and its print button prints
    // through it: a printer that could not take the print is reported.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* target) {
        if (PrintDocument(*target))
            ReportFailedPrint(*target);
    });
    ExecPreviewWindow(dialog);
}

int TMyWebBrowser::MyInnerHeight() const
{
    int result = height();
    if (horizontalScrollBar()->maximum() > 0)
        result -= style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    return result;
}

int TMyWebBrowser::MyInnerWidth() const
{
    int result = width();
    if (verticalScrollBar()->maximum() > 0)
        result -= style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    return result;
}

void TMyWebBrowser::Setaaa_UseMessageHandler(bool value)
{
    FUseMessageHandler = value;
    if (value)
        browserList().install();
}

bool TMyWebBrowser::SharedMessageHandlerInstalled()
{
    return browserList().handlerInstalled;
}

QList<TMyWebBrowser*> TMyWebBrowser::Browsers()
{
    return browserList().browsers;
}

void TMyWebBrowser::ApplyZoom()
{
    FZoomApplied = true;
    const int zoom = FZoom < MinimumZoom || FZoom > MaximumZoom ? DefaultZoom : FZoom;
    if (FBaseFontSize <= 0)
        return;
    QFont zoomed = font();
    zoomed.setPointSizeF(FBaseFontSize * zoom / 100.0);
    if (zoomed != font())
        setFont(zoomed);
}

void TMyWebBrowser::HandleSharedEvent(QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            emit OnMyMouseUp();
    }
    if (!FZoomApplied && IsDocumentLoaded())
        ApplyZoom();
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return;

    auto* keyEvent = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers shiftState =
        keyEvent->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    const int key = keyEvent->key();
    const bool keyUpWatched = isSignalConnected(QMetaMethod::fromSignal(&TMyWebBrowser::OnMyKeyUp));

    if (event->type() == QEvent::KeyPress) {
        emit OnMyKeyPressed(shiftState, key);
        if (keyUpWatched)
            FKeyUpShiftState |= shiftState;
        if (isEnterKey(key) && (shiftState & Qt::ControlModifier)) {
            if (shiftState & Qt::ShiftModifier)
                emit OnMyCtrlShiftEnterPressed();
            emit OnMyCtrlEnterPressed();
        }
        return;
    }

    if (keyUpWatched) {
        const Qt::KeyboardModifiers state = FKeyUpShiftState | shiftState;
        FKeyUpShiftState = {};
        emit OnMyKeyUp(state, key);
    }
}
