#pragma once
// The main block of every tool program: the application with the tool's title, the
// single-instance guard, the dialog, the message loop.

#include <QStringList>
#include <functional>
#include <memory>

#include "tooldialog/tool_dialog.h"

namespace tooldialog {

using DialogFactory = std::function<std::unique_ptr<ToolDialog>(const QStringList& arguments)>;

int runToolProgram(int argc, char** argv, const ToolParameters& parameters,
                   const DialogFactory& create);

}  // namespace tooldialog
