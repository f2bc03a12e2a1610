#pragma once
// TqvTabsheetLink: a link label in a side bar (a group of a group bar, or
// a plain panel) that selects a page of a page control. Clicking it makes
// it the active link of its side bar (a light gradient background), shows
// its page and writes its caption into a header panel.
//
// The page is a page of a QTabWidget (also a TQVPageBook); the header panel
// is a TQVPanel (its header caption) or a QLabel (its text).
//
// Screen readers see a link as a page tab of its side bar: named by its
// caption, selected while it is the active link, chosen by its press action.
#include <QIcon>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QSize>

class TqvTabsheetLink : public QLabel
{
    Q_OBJECT
public:
    explicit TqvTabsheetLink(QWidget* parent = nullptr);
    explicit TqvTabsheetLink(const QString& caption, QWidget* parent = nullptr);

    // The images the link takes its icon from, all of one size.
    const QList<QIcon>& Images() const { return FImages; }
    QSize ImageSize() const { return FImageSize; }
    // No images also sets ImageIndex to -1.
    void SetImages(const QList<QIcon>& images, const QSize& size);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int index);

    QWidget* aaa_UpdateRzPanel() const { return FPanel; }
    void Setaaa_UpdateRzPanel(QWidget* panel) { FPanel = panel; }
    QWidget* aaa_RzTabSheet() const { return FPage; }
    void Setaaa_RzTabSheet(QWidget* page) { FPage = page; }

    bool Hot() const { return FHot; }
    bool Active() const { return FActive; }
    // Deactivates the other links of the side bar, stores the flag and
    // repaints; when true also shows the page and updates the panel.
    void SetActive(bool flag);

    // Called by the owner once the properties are set.
    void Loaded();
    void AdjustHeight();
    void DeactivateOthers();
    // The links of the side bar this link stands in (itself included), in
    // their order: every group of a group bar, else the direct links of
    // its parent.
    QList<TqvTabsheetLink*> SideBarLinks() const;
    void ShowPage();
    void UpdatePanelCaption();
    // The left margin of the text (or of the image when there is one).
    int LeftMargin() const;
    // The width the caption (and image) need.
    int NeededWidth() const;

    // The colour of a row of the active background (client y from the
    // inner top, half the inner height).
    static QColor ActiveRowColor(int y, int half);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    // Space and Enter activate the link, Up and Down go to the previous or
    // next link of the side bar and activate it.
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void DrawActiveBackground(class QPainter& painter);
    // What a click does: this link becomes the active one, its page shows
    // and the header takes its caption.
    void activate();
    // Stores the flag and tells screen readers when the link's selected
    // state changes.
    void setActiveFlag(bool flag);
    bool hasImage() const;
    void updateHint();

    bool FHot = false;
    bool FActive = false;
    QList<QIcon> FImages;
    QSize FImageSize;
    int FImageIndex = -1;
    QPointer<QWidget> FPanel;
    QPointer<QWidget> FPage;
};
