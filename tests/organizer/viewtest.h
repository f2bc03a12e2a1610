#pragma once
// Support for the tests of the day, month and year views: a fixed clock
// and locale, a source with helpers to add entries, generated sample data
// for the pictures; the mouse helpers of the base control's tests.
#include "test_SPGridView.h"

#include "SPDay.h"
#include "SPMonth.h"
#include "SPYear.h"
#include "myglobal.h"
#include "qvdatetime.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLocale>
#include <QMouseEvent>
#include <QMultiMap>
#include <QPainter>
#include <QPrinter>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Monday 15 September 2025, 10:00, in an English (UK) locale; the views
// grow by default (the setting's default).
class ViewTest : public ::testing::Test
{
protected:
    QLocale savedLocale;
    TSPCustomSource source;

    static TDateTime day(int year, int month, int dayOfMonth, int hour = 0, int minute = 0)
    {
        return qvdt::Encode(year, month, dayOfMonth, hour, minute);
    }

    void SetUp() override
    {
        savedLocale = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        qvdt::SetClock([] { return QDateTime(QDate(2025, 9, 15), QTime(10, 0)); });
        AutoSizeMonthYearCalendar = true;
        CalendarWeekStartDay = 0;
    }

    void TearDown() override
    {
        qvdt::ResetClock();
        QLocale::setDefault(savedLocale);
    }

    TSPPlanItem* timed(TDateTime start, TDateTime end, const QString& subject = QStringLiteral("entry"),
                       TColor color = clNone)
    {
        return source.AddItem(QStringLiteral("resource1"), subject, start, end, false, false, color, 2);
    }

    // An all-day entry over the days first to last (the times the organizer
    // stores: 00:00:00.001 to 23:59:59.001).
    TSPPlanItem* allDay(TDateTime first, TDateTime last, const QString& subject = QStringLiteral("all day"),
                        TColor color = clNone)
    {
        return source.AddItem(QStringLiteral("resource1"), subject, first + 1.0 / 86400000,
                              last + (86399.0 + 0.001) / 86400, true, false, color, 2);
    }

    // A view as the main window sets it up: one resource, no grouping.
    template <typename View> void setUpView(View& view, int width, int height)
    {
        view.SetGroupBy(grNone);
        view.Resources().Add(QStringLiteral("resource1"));
        view.SetSource(&source);
        view.resize(width, height);
        view.show();
        QApplication::processEvents();
    }
};

// Sample entries around a date: meetings on working days, some coloured,
// overlapping ones, a few all-day and multi-day entries and one over
// midnight.
inline void fillSample(TSPCustomSource& source, TDateTime firstDay, int days, quint32 seed = 7)
{
    QRandomGenerator random(seed);
    const QStringList subjects = {QStringLiteral("Team meeting"),    QStringLiteral("Dentist"),
                                  QStringLiteral("Lunch with Anna"), QStringLiteral("Project review"),
                                  QStringLiteral("Call supplier"),   QStringLiteral("Gym"),
                                  QStringLiteral("Budget planning"), QStringLiteral("Doctor")};
    const TColor colors[] = {clNone, clNone, clAqua, 0x80C0FF, 0xC0FFC0, clNone};
    source.BeginUpdate();
    for (int d = 0; d < days; ++d) {
        const int count = int(random.bounded(4));
        for (int i = 0; i < count; ++i) {
            const TDateTime start = firstDay + d + (8 * 60 + int(random.bounded(9 * 4)) * 15) / 1440.0;
            const TDateTime length = (30 + int(random.bounded(6)) * 15) / 1440.0;
            source.AddItem(QStringLiteral("resource1"), subjects[int(random.bounded(subjects.size()))], start,
                           start + length, false, false, colors[random.bounded(6)],
                           quint8(random.bounded(4)));
        }
        if (d % 9 == 3)
            source.AddItem(QStringLiteral("resource1"), QStringLiteral("Conference"), firstDay + d + 1e-8,
                           firstDay + d + 2.9999, true, false, 0xFFC080, 2);
        if (d % 13 == 5)
            source.AddItem(QStringLiteral("resource1"), QStringLiteral("Birthday: Tom"), firstDay + d + 1e-8,
                           firstDay + d + 0.99999, true, false, clNone, 2);
    }
    source.AddItem(QStringLiteral("resource1"), QStringLiteral("Night train"), firstDay + 2 + 22.0 / 24,
                   firstDay + 3 + 6.5 / 24, false, false, clNone, 1);
    source.EndUpdate();
}

inline QPoint centerOf(const TSPRect& r)
{
    return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
}

// Renders a view; with QV_VIEW_PICTURES set to a folder the picture is also
// saved there as name.png (for looking at the views, not for the tests).
inline QImage renderView(QWidget& view, const QString& name)
{
    QApplication::processEvents();
    const QImage image = view.grab().toImage();
    const QByteArray folder = qgetenv("QV_VIEW_PICTURES");
    if (!folder.isEmpty())
        image.save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + name + QStringLiteral(".png"));
    return image;
}

// Painting only a part of a view's cells (as a scrolled view is painted)
// shows there what painting the view whole shows: what a part paint leaves
// out lies outside it. Gradients may round a step apart when painted from
// another origin; anything more counts as a difference. The parts: bands
// across the top, middle and bottom, a thin strip and a small box, each
// with its edges inside entries.
inline void expectPartsPaintAsWhole(TSPBasePlanner& view)
{
    QApplication::processEvents();
    const QImage whole = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint origin = view.viewport()->mapTo(&view, QPoint(0, 0));
    const QRect cells = view.CellsRect().ToQRect().translated(origin);
    const int x = cells.left();
    const int y = cells.top();
    const int w = cells.width();
    const int h = cells.height();
    const QList<QRect> parts = {QRect(x, y, w, h / 5),
                                QRect(x, y + h / 2 - 37, w, 151),
                                QRect(x, y + h - h / 4, w, h / 4),
                                QRect(x, y + h / 3 + 5, w, 3),
                                QRect(x + w / 3 + 7, y + h / 4 + 11, w / 5, h / 7)};
    for (const QRect& part : parts) {
        SCOPED_TRACE(QStringLiteral("%1,%2 %3x%4")
                         .arg(part.x())
                         .arg(part.y())
                         .arg(part.width())
                         .arg(part.height())
                         .toStdString());
        const QImage painted = view.grab(part).toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(painted.size(), part.size());
        int different = 0;
        for (int py = 0; py < painted.height(); ++py) {
            for (int px = 0; px < painted.width(); ++px) {
                const QRgb a = painted.pixel(px, py);
                const QRgb b = whole.pixel(part.x() + px, part.y() + py);
                if (std::abs(qRed(a) - qRed(b)) > 2 || std::abs(qGreen(a) - qGreen(b)) > 2 ||
                    std::abs(qBlue(a) - qBlue(b)) > 2)
                    ++different;
            }
        }
        EXPECT_EQ(different, 0);
    }
}

// The colours of a dark desktop theme, for as long as it lives: light text
// on dark windows and buttons.
struct DarkDesktopTheme
{
    QPalette saved = QApplication::palette();
    DarkDesktopTheme()
    {
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
        dark.setColor(QPalette::WindowText, QColor(0xF0, 0xF0, 0xF0));
        dark.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
        dark.setColor(QPalette::Text, QColor(0xF0, 0xF0, 0xF0));
        dark.setColor(QPalette::Button, QColor(0x38, 0x38, 0x38));
        dark.setColor(QPalette::ButtonText, QColor(0xF0, 0xF0, 0xF0));
        dark.setColor(QPalette::Highlight, QColor(0x2A, 0x82, 0xDA));
        dark.setColor(QPalette::HighlightedText, Qt::white);
        QApplication::setPalette(dark);
    }
    ~DarkDesktopTheme() { QApplication::setPalette(saved); }
};

// The pixels of a part of a view's picture (in viewport coordinates) that
// are dark: text that can be read on a light background.
inline int darkPixels(const TSPBasePlanner& view, const QImage& image, const TSPRect& rect,
                      bool light = false)
{
    const QPoint origin = view.viewport()->mapTo(&view, QPoint(0, 0));
    int dark = 0;
    for (int y = rect.Top; y < rect.Bottom; ++y) {
        for (int x = rect.Left; x < rect.Right; ++x) {
            const QColor c = image.pixelColor(origin + QPoint(x, y));
            dark += light ? c.lightnessF() > 0.65 : c.lightnessF() < 0.35;
        }
    }
    return dark;
}
// The light pixels: text that can be read on a dark background.
inline int lightPixels(const TSPBasePlanner& view, const QImage& image, const TSPRect& rect)
{
    return darkPixels(view, image, rect, true);
}

// A one-line subject of about the given number of characters: words in
// several scripts, as a text pasted from elsewhere may be.
inline QString longSubject(int characters)
{
    const QStringList words = {QStringLiteral("Planning"), QString::fromUtf8("Встреча"),
                               QString::fromUtf8("Ärger"), QStringLiteral("review")};
    QString text;
    text.reserve(characters + 16);
    for (int i = 0; text.size() < characters; ++i)
        text += words[i % words.size()] + QLatin1Char(' ');
    return text;
}

// Whether the whole of the focused cell of a view shows in a scroll area
// around it.
inline bool focusInSight(const TSPBasePlanner& view, const QScrollArea& area)
{
    const TSPRect cell = view.Geometry().CellRect(view.CurrentCell().Col, view.CurrentCell().Row);
    const QPoint top = view.viewport()->mapTo(area.viewport(), QPoint(cell.Left, cell.Top));
    const QPoint bottom = view.viewport()->mapTo(area.viewport(), QPoint(cell.Right - 1, cell.Bottom - 1));
    return area.viewport()->rect().contains(top) && area.viewport()->rect().contains(bottom);
}

// The number of distinct colours of an image (a blank picture has one).
inline int colorCount(const QImage& image)
{
    QSet<QRgb> colors;
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2)
            colors.insert(image.pixel(x, y));
    }
    return int(colors.size());
}

// A PDF printer writing into a temporary file, with a painter on it and
// the printable page as the print rectangle (inset by the text height of
// "0", as the main window prints).
struct PdfCanvas
{
    QTemporaryDir dir;
    QPrinter printer{QPrinter::HighResolution};
    QPainter canvas;
    TSPRect page;

    explicit PdfCanvas(QPageLayout::Orientation orientation = QPageLayout::Portrait)
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageOrientation(orientation);
        printer.setOutputFileName(dir.filePath(QStringLiteral("view.pdf")));
        canvas.begin(&printer);
        const QSize size = printer.pageLayout().paintRectPixels(printer.resolution()).size();
        const int inset = QFontMetrics(canvas.font(), &printer).height();
        page = TSPRect(inset, inset, size.width() - inset, size.height() - inset);
    }
    ~PdfCanvas()
    {
        if (canvas.isActive())
            canvas.end();
    }
    void print(TSPBasePlanner& view, int pageNumber = 1, bool fit = true)
    {
        view.Print(&canvas, page, clWhite, clSilver, clBlack, clBlack, pageNumber, false, fit);
    }
    qint64 finish()
    {
        canvas.end();
        return QFileInfo(dir.filePath(QStringLiteral("view.pdf"))).size();
    }
};

// The rectangles an OnDrawItem handler was offered, by subject; the handler
// reports them drawn.
struct DrawnItems
{
    QMultiMap<QString, TSPRect> rects;
    void attach(TSPBasePlanner& view)
    {
        view.OnDrawItem = [this](TSPBasePlanner*, TSPPlanItem* item, QPainter&, const TSPRect& rect, bool,
                                 bool, bool, bool, const TSPRect&, bool& drawn) {
            rects.insert(item->Subject(), rect);
            drawn = true;
        };
    }
};
