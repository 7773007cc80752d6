/*
 * Loads a numbered PNG into a Picture; a file that is absent or cannot be decoded leaves the
 * QImage null.
 */
#include "Picture.h"

#include <QImage>

std::shared_ptr<Picture> GetResourcePicture(int number)
{
    QImage image(QStringLiteral(":/pictures/%1.png").arg(number));
    if (image.isNull())
        return nullptr;
    return std::make_shared<Picture>(std::move(image));
}
