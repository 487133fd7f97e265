#include "borderfit_form.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>

#include "borderfit_options.h"
#include "platform/catia_automation.h"

namespace borderfit {

OptionFormTB::OptionFormTB(const QStringList& arguments)
    : ToolDialog(borderfit::parameters(), arguments) {
    auto* frame = new QGroupBox(" Frame Size  ", contentArea());
    CBSheetSize = new QComboBox(frame);
    CBSheetSize->setObjectName("CBSheetSize");
    for (const char* size : kSheetSizes)
        CBSheetSize->addItem(size);
    CBSheetSize->setCurrentIndex(-1);
    (new QHBoxLayout(frame))->addWidget(CBSheetSize);

    auto* oversize = new QGroupBox(" Oversize Width ", contentArea());
    CBOversize = new QComboBox(oversize);
    CBOversize->setObjectName("CBOversize");
    for (const char* entry : kOversizes)
        CBOversize->addItem(entry);
    CBOversize->setCurrentIndex(-1);
    CBOversize->setEnabled(false);
    (new QHBoxLayout(oversize))->addWidget(CBOversize);

    // The user's pick only; the preset from CATIA below is not a change.
    connect(CBSheetSize, &QComboBox::activated, this, [this] { CBSheetSizeChange(); });

    auto* layout = new QHBoxLayout(contentArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
    layout->addWidget(oversize);
    setDesignedClientSize(275, 121);
    setFixedSize(size());  // grown where the texts need it, not resizable

    // Asks CATIA once the message loop runs.
    CallCATFunction.setObjectName("CallCATFunction");
    CallCATFunction.setInterval(25);
    connect(&CallCATFunction, &QTimer::timeout, this, [this] { CallCATFunctionTimer(); });
    CallCATFunction.start();
}

void OptionFormTB::CallCATFunctionTimer() {
    CallCATFunction.stop();
    try {
        platform::catia::Application catia = platform::catia::Application::running();
        const std::optional<int> sheet =
            sheetSizeEntry(wholeMillimetres(catia.activeSheetPaperHeight()));
        if (!sheet) return;
        CBSheetSize->setCurrentIndex(*sheet);
        if (*sheet != kA0) return;
        CBOversize->setEnabled(true);
        if (const auto entry = oversizeEntry(wholeMillimetres(catia.activeSheetPaperWidth())))
            CBOversize->setCurrentIndex(*entry);
    } catch (const platform::catia::AutomationError&) {
        // No CATIA, no active drawing, no sheet: the user chooses; nothing to report, on
        // purpose, and what was preset so far stays.
    }
}

void OptionFormTB::CBSheetSizeChange() {
    const bool a0 = CBSheetSize->currentIndex() == kA0;
    CBOversize->setEnabled(a0);
    if (!a0) CBOversize->setCurrentIndex(0);
}

void OptionFormTB::writeToolOptions() {
    writeValues(settings().toolKey(), CBSheetSize->currentText().toStdString(),
                CBOversize->currentText().toStdString());
}

void OptionFormTB::restoreSize() {
    // The size is read, never stored by the dialog; the form cannot be resized by the user.
    const int w = settings().storedWidth().value_or(width());
    const int h = settings().storedHeight().value_or(height());
    // No smaller than the texts need.
    const QSize size = sizeForTexts(w, h);
    move(-size.width(), -size.height());
    setFixedSize(size);
}

}  // namespace borderfit
