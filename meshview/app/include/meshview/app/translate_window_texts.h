#pragma once
// The companion hook of Localize for dialog texts.

#include <QWidget>

#include "meshview/core/localisation.h"

namespace meshview {

// Sets the window's text and the texts of all its descendants to their translations; does
// nothing without a service.
void TranslateWindowTexts(stTranslationService* service, QWidget* window);

}  // namespace meshview
