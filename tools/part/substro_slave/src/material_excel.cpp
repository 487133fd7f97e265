#include "material_excel.h"

#include <algorithm>

#include "material_list.h"
#include "myfunctions/fields.h"
#include "myfunctions/text_lines.h"
#include "platform/codepage.h"
#include "platform/excel.h"
#include "platform/regular_file.h"

namespace substro {

namespace excel = platform::excel;

namespace {

// The bytes the line takes in the list file: one a character (Windows-1252), and CR LF.
uint64_t listFileBytes(const std::string& utf8Line) {
    uint64_t characters = 0;
    for (unsigned char c : utf8Line)
        if ((c & 0xC0) != 0x80) ++characters;
    return characters + 2;
}

}  // namespace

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
    } catch (const std::exception& e) {
        // The workbook does not read (broken, beyond what a workbook may unpack to): the reader
        // says why.
        sheet.refused = TransferMessage{unreadableSheetMessage(e.what())};
        return sheet;
    }
    try {
        application->activeSheet().range("A1").select();
    } catch (const std::exception&) {
        sheet.refused =
            TransferMessage{"Excel Sheet is in editing mode. Please finish editing first."};
        return sheet;
    }
    try {
        excel::Worksheet& active = application->activeSheet();
        uint64_t fileBytes = 0;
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
            // The cells may all show one long text: the list is refused before it outgrows what
            // a list file can hold (and be read back from).
            fileBytes += listFileBytes(line);
            if (fileBytes > MyFunctions::kMaxTextFileBytes) {
                sheet.lines.clear();
                sheet.refused = TransferMessage{tooLargeSheetMessage()};
                return sheet;
            }
            sheet.lines.push_back(std::move(line));
        }
    } catch (const std::exception&) {
        sheet.failure = TransferMessage{kTransferFailed, true};
    }
    return sheet;
}

std::string unreadableSheetMessage(const std::string& reason) {
    return "The Excel Sheet cannot be read:\n\n" + reason;
}

std::string tooLargeSheetMessage() {
    return "The Excel Sheet holds more than a material list can hold (" +
           platform::byteCountText(MyFunctions::kMaxTextFileBytes) +
           " of text). Nothing was imported.";
}

}  // namespace substro
