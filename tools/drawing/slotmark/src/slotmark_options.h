#pragma once
// Slotmark's options in its tool key: the centre point of an elongated hole with history, or
// without history (as a datum feature).

#include <string>

#include "tooldialog/parameters.h"

namespace slotmark {

struct Options {
    bool withHistory = true;
    bool withOutHistory = false;
};

// The one choice the two radio buttons make.
enum class Choice { None, WithHistory, WithOutHistory };

tooldialog::ToolParameters parameters();

// The choice the radio buttons show for a stored pair. They are set as radio buttons are, first
// "with history" from WithHistory, then "without history" from WithOutHistory, and checking one
// unchecks the other: two stored "true" show "without history", two "false" show neither until
// the user picks one.
Choice shownChoice(const Options& stored);
// What Apply writes for the choice on screen: a complementary pair, or both false while none is
// picked.
Options optionsFor(Choice choice);

Options readOptions(const std::string& toolKey);
void writeOptions(const std::string& toolKey, const Options& options);

}  // namespace slotmark
