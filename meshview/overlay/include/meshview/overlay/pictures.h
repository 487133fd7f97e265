#pragma once
// Pictures of the program's own resources (Qt resources under ":/meshview"), as the overlay
// buttons load them.

#include <QImage>

#include <memory>

namespace meshview {

// A picture of the given resource type and identifier, decoded as it is stored; none when it is
// missing or cannot be decoded.
std::unique_ptr<QImage> LoadTypedResourcePicture(int resourceType, int identifier);
// The bitmap resource of that identifier, else the icon resource of that identifier; none when
// neither exists.
std::unique_ptr<QImage> LoadBitmapOrIconPicture(int identifier);
// A copy in which every pixel of the top-left pixel's colour (opaque black when the picture
// has no pixel) is fully transparent and every other pixel keeps its colour with the given
// alpha; the source alpha is ignored.
std::unique_ptr<QImage> MakeColorKeyedCopy(const QImage& picture, uint8_t alpha);

}  // namespace meshview
