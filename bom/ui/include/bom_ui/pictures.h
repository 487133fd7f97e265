#pragma once
// Strukton's pictures by the names its forms use ("view_img", "BOMLocked", "PartHidden", ...),
// drawn here once and kept.

#include <QImage>
#include <QString>

#include "platform/image.h"

namespace strukton {

// The picture of that name (letter case ignored); a null image for a name that has none.
//   view_img, view_comment, view_2d, view_3d    the flat row buttons, plain (disabled)
//   ...  + "_active"                            the same, enabled
//   BOMLocked, BOMUnlocked                      the lock of the header
//   PartHidden, PartRemoved                     132 x 100 overlays of the thumbnails
//   ImageNo                                     the thumbnail of a row without a picture
//   GruenPunkt, RotPunkt                        glyphs of the comment window's buttons
//   Logo                                        the maker's logo
//   Refresh, Open, Compare, Save, ExcelConfig, SendToExcel, AssemblyChart, Mirror,
//   HideNoneVolumes, DeleteNoneVolumes, Search  glyphs of the main window's buttons
QImage StruktonPicture(const QString& name);

// Pictures between the platform's image layer and Qt.
QImage toQImage(const platform::image::Image& image);
platform::image::Image toImage(const QImage& picture);

}  // namespace strukton
