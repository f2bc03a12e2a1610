#include "QVIconImage.h"

#include <QPainter>

TQVImageList::TQVImageList(int width, int height, QObject* owner)
    : QObject(owner), FWidth(qMax(1, width)), FHeight(qMax(1, height))
{
}

void TQVImageList::SetSize(int width, int height)
{
    width = qMax(1, width);
    height = qMax(1, height);
    if (width == FWidth && height == FHeight)
        return;
    FWidth = width;
    FHeight = height;
    emit OnChange();
}

int TQVImageList::Add(const QIcon& icon)
{
    FIcons.append(icon);
    emit OnChange();
    return int(FIcons.size()) - 1;
}

void TQVImageList::Clear()
{
    if (FIcons.isEmpty())
        return;
    FIcons.clear();
    emit OnChange();
}

QIcon TQVImageList::Icon(int index) const
{
    return index >= 0 && index < FIcons.size() ? FIcons[index] : QIcon();
}

QPixmap TQVImageList::Pixmap(int index, QIcon::Mode mode) const
{
    const QIcon icon = Icon(index);
    return icon.isNull() ? QPixmap() : icon.pixmap(Size(), mode);
}

TQVIconImage::TQVIconImage(QWidget* parent) : QWidget(parent)
{
    resize(16, 16);
}

void TQVIconImage::SetImages(TQVImageList* images)
{
    if (FImages)
        disconnect(FImages, nullptr, this, nullptr);
    FImages = images;
    if (images)
        connect(images, &TQVImageList::OnChange, this, qOverload<>(&QWidget::update));
    else
        FImageIndex = -1;
    loadIcon();
    update();
}

void TQVIconImage::SetImageIndex(int index)
{
    FImageIndex = index;
    loadIcon();
    update();
}

void TQVIconImage::SetAutoSize(bool value)
{
    FAutoSize = value;
    update();
}

void TQVIconImage::Loaded()
{
    loadIcon();
}

void TQVIconImage::loadIcon()
{
    if (!FImages || FImageIndex == -1)
        return;
    FPicture = QPixmap();
    FPicture = FImages->Pixmap(FImageIndex);
}

void TQVIconImage::paintEvent(QPaintEvent*)
{
    if (FAutoSize && FImages && FImages->Width() != FAppliedWidth) {
        // The list changed its size: take the icon at the new size and
        // draw it at the next paint.
        FAppliedWidth = FImages->Width();
        loadIcon();
        resize(FImages->Width(), FImages->Height());
        update();
        return;
    }
    if (FPicture.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, FPicture);
}
