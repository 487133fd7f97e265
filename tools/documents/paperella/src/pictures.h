#pragma once
// The small pictures of Paperella's forms, by their resource names: the document-type icons
// ("icon_part", "icon_product", "icon_drawing", "icon_drawing_not_associated"), the folder
// button ("save_disk_small_active", "save_disk_small") and the buttons of the lists ("insert",
// "remove", "up", "down", "open"). The colour of the bottom-left pixel is the transparent one.

#include <QImage>
#include <QString>

namespace paperella {

QImage picture(const QString& name);

}  // namespace paperella
