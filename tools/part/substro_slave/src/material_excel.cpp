#include "material_excel.h"

#include <algorithm>

#include "material_list.h"
#include "myfunctions/fields.h"
#include "platform/codepage.h"
#include "platform/excel.h"

namespace substro {

namespace excel = platform::excel;

std::optional<TransferMessage> exportMaterialList(const std::string& listName,
                                                  const std::filesystem::path& listFile) {
    if (platform::utf8ToCodePoints(listName).size() > kMaxSheetName)
        return TransferMessage{
            "The name of the material list file is to long (max. 30 Characters)."};
    std::vector<std::string> lines;
    if (readMaterialList(listFile, lines) != ListFile::Read)
        return TransferMessage{unreadableListMessage(listFile.string())};

    // A failure on the way leaves the instance to its destructor, which hands over what was
    // written so far, as Excel would stay open with it.
    std::unique_ptr<excel::Application> application;
    try {
        application = excel::Application::create();
        application->setDisplayAlerts(false);
        application->setVisible(true);
        application->workbooks().add();
        excel::Worksheet& sheet = application->workbook(1).worksheet(1);
        sheet.setName(listName);
        for (size_t i = 0; i < lines.size(); ++i) {
            for (int column = 1; column <= kMaterialFields; ++column) {
                const std::string field = MyFunctions::GetFieldSep(lines[i], ';', column - 1);
                // As text: a density such as "7,85" must not become a number of the sheet.
                if (!field.empty())
                    sheet.cells(int(i) + 1, column).setValue(excel::CellValue::ofText(field));
            }
        }
        for (int column = 1; column <= kMaterialFields; ++column)
            sheet.columns().columns(column).entireColumn().autoFit();
        application->release();
        return std::nullopt;
    } catch (const std::exception&) {
        return TransferMessage{kTransferFailed, true};
    }
}

ImportedSheet importMaterialSheet() {
    ImportedSheet sheet;
    std::optional<std::filesystem::path> running;
    try {
        running = excel::Application::runningWorkbook();
    } catch (const excel::AutomationError&) {
        running.reset();  // the store cannot say: as good as none running
    }
    if (!running) {
        sheet.refused = TransferMessage{"Please open an Excel Sheet first."};
        return sheet;
    }
    std::unique_ptr<excel::Application> application;
    try {
        application = excel::Application::attachRunning();
        application->activeSheet().range("A1").select();
    } catch (const std::exception&) {
        sheet.refused =
            TransferMessage{"Excel Sheet is in editing mode. Please finish editing first."};
        return sheet;
    }
    try {
        excel::Worksheet& active = application->activeSheet();
        for (int row = 1; row <= excel::kMaxRows; ++row) {
            if (active.cells(row, 1).value().empty()) break;
            std::string line;
            for (int column = 1; column <= kMaterialFields; ++column) {
                std::string text = active.cells(row, column).value().toString();
                // A line of the list keeps its nine fields: a ";" in a cell becomes "_", a line
                // break in it a blank.
                std::replace(text.begin(), text.end(), ';', '_');
                for (char& c : text)
                    if (c == '\r' || c == '\n') c = ' ';
                line += text + (column < kMaterialFields ? ";" : "");
            }
            sheet.lines.push_back(std::move(line));
        }
    } catch (const std::exception&) {
        sheet.failure = TransferMessage{kTransferFailed, true};
    }
    return sheet;
}

}  // namespace substro
