#pragma once
// TQVIconImage shows one icon of an image list (the task dialog's symbol,
// the own buttons' glyphs). TQVImageList is the image list: icons of one
// size, telling its users when it changes.
#include <QIcon>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QSize>
#include <QWidget>

class TQVImageList : public QObject
{
    Q_OBJECT
public:
    explicit TQVImageList(int width = 16, int height = 16, QObject* owner = nullptr);

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    QSize Size() const { return QSize(FWidth, FHeight); }
    // A new size keeps the icons; they are drawn at the new size.
    void SetSize(int width, int height);

    int Count() const { return int(FIcons.size()); }
    // The index of the added icon.
    int Add(const QIcon& icon);
    void Clear();
    QIcon Icon(int index) const;
    // The icon at the list's size; a null pixmap for an index out of range.
    QPixmap Pixmap(int index, QIcon::Mode mode = QIcon::Normal) const;

signals:
    void OnChange();

private:
    int FWidth;
    int FHeight;
    QList<QIcon> FIcons;
};

class TQVIconImage : public QWidget
{
    Q_OBJECT
public:
    explicit TQVIconImage(QWidget* parent = nullptr);

    TQVImageList* Images() const { return FImages; }
    // Follows the new list; nullptr also sets ImageIndex to -1.
    void SetImages(TQVImageList* images);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int index);
    // Width and height follow the list's size at the next paint.
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);
    // Called by the form once its properties are set: loads the icon.
    void Loaded();

    // The icon shown (null when none).
    const QPixmap& Picture() const { return FPicture; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void loadIcon();

    QPointer<TQVImageList> FImages;
    int FImageIndex = -1;
    bool FAutoSize = false;
    int FAppliedWidth = 0;
    QPixmap FPicture;
};
