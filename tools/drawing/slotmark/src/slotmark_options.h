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

tooldialog::ToolParameters parameters();

Options readOptions(const std::string& toolKey);
void writeOptions(const std::string& toolKey, const Options& options);

}  // namespace slotmark
