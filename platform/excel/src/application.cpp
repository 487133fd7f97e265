// The application object: workbooks, selection, frozen panes, macros, and handing the result over
// to the user's spreadsheet program.

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <mutex>

#include "platform/excel.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "platform/temp_folder.h"

namespace platform::excel {

namespace {

// Names the workbook handed over last. release() writes it for each book in turn, so after two
// books it names the second, and attachRunning() opens whatever file runningWorkbook() finds
// through it. This is how another process can pick up a workbook that this one has already let go.
constexpr const char* kRunningKey = "Software\\Tessa\\Excel";
constexpr const char* kRunningValue = "RunningWorkbook";
// The workbooks handed over and not yet cleared: the file's path as the value's name, its stamp
// as written as the value.
constexpr const char* kHandedOverKey = "Software\\Tessa\\Excel\\HandedOver";
// A handed-over workbook may still be open in the spreadsheet program; after this long it goes.
constexpr auto kHandedOverKept = std::chrono::hours(12);

std::mutex openerMutex;
Opener customOpener;

// Asks three openers in turn: the one given to setOpener(), the program named by the environment
// variable, then the desktop. True means no more than that the opener reported success.
bool openWithDesktop(const std::filesystem::path& file, std::string* error) {
    {
        std::lock_guard lock(openerMutex);
        // The opener runs with the lock held, so setOpener() waits until it returns. The mutex is
        // not recursive: an opener must not call setOpener() itself.
        if (customOpener) return customOpener(file, error);
    }
    const char* setting = std::getenv("TESSA_EXCEL_OPENER");
    if (setting && !*setting) return true;  // opening switched off on purpose (tests, batch runs)
    if (setting) return process::startDetached(setting, {file.string()}, {}, error).has_value();
    // The desktop's spreadsheet program: the .xlsx association, else xdg-open.
    return shell::open(file.string(), {}, {}, error);
}

// Picks a free path but does not create the file. For "Parts.xlsm" it tries "Parts.xlsx", then
// "Parts (2).xlsx", then "Parts (3).xlsx", so an earlier hand-over is not overwritten.
std::filesystem::path handOverFile(const std::string& bookName) {
    std::string error;
    const std::filesystem::path temp = tempFolder(&error);
    if (temp.empty()) throw AutomationError("no temporary folder: " + error);
    const std::filesystem::path folder = temp / "excel";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) throw AutomationError("cannot create \"" + folder.string() + "\": " + ec.message());
    std::string stem = bookName;
    // The length test keeps a book named just ".xlsx" from ending up with an empty stem.
    if (stem.size() > 5 && (stem.ends_with(".xlsx") || stem.ends_with(".xlsm")))
        stem.resize(stem.size() - 5);
    for (int n = 1;; ++n) {
        const auto candidate =
            folder / (stem + (n == 1 ? "" : " (" + std::to_string(n) + ")") + ".xlsx");
        // When the check itself fails, exists() returns false and the candidate is taken, so the
        // loop cannot run on forever; the write that follows then reports the trouble.
        if (!std::filesystem::exists(candidate, ec)) return candidate;
    }
}

// Size and last write time of a file, as text; empty when it cannot be read.
std::string fileStamp(const std::filesystem::path& file) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) return {};
    const auto written = std::filesystem::last_write_time(file, ec);
    if (ec) return {};
    // The ticks count from the file clock's own epoch, which is why stampTime() turns them back
    // into a file time and not a system time.
    return std::to_string(size) + ";" + std::to_string(written.time_since_epoch().count());
}

// When a stamp's file was written.
std::optional<std::filesystem::file_time_type> stampTime(const std::string& stamp) {
    const size_t separator = stamp.find(';');
    if (separator == std::string::npos) return std::nullopt;
    std::filesystem::file_time_type::rep ticks = 0;
    const char* from = stamp.data() + separator + 1;
    const char* to = stamp.data() + stamp.size();
    const auto [end, ec] = std::from_chars(from, to, ticks);
    // The digits must reach the end of the stamp, so "812;12x" gives no time. The size in front of
    // the separator is not looked at.
    if (ec != std::errc() || end != to) return std::nullopt;
    return std::filesystem::file_time_type(std::filesystem::file_time_type::duration(ticks));
}

// True while a spreadsheet program that marks the files it has open (LibreOffice) holds it.
bool heldOpen(const std::filesystem::path& file) {
    std::error_code ec;
    // For "Book1.xlsx" the marker is ".~lock.Book1.xlsx#" in the same folder. A check that fails
    // counts as not held.
    return std::filesystem::exists(
        file.parent_path() / (".~lock." + file.filename().string() + "#"), ec);
}

}  // namespace

// An empty opener brings back the environment variable and the desktop.
void setOpener(Opener opener) {
    std::lock_guard lock(openerMutex);
    customOpener = std::move(opener);
}

// A book starts with one sheet, so activeSheet() has a first sheet to return on a new book.
Workbook::Workbook() {
    sheets_.push_back(std::make_unique<Worksheet>("Sheet1"));
}

// Indexes count from 1 as in Excel: worksheet 1 is sheets_[0].
Worksheet& Workbook::worksheet(int index) {
    if (index < 1 || index > worksheetCount())
        throw AutomationError("there is no worksheet " + std::to_string(index));
    return *sheets_[static_cast<size_t>(index - 1)];
}

const Worksheet& Workbook::worksheet(int index) const {
    // The cast only shares the range check; the other overload changes nothing in the workbook.
    return const_cast<Workbook*>(this)->worksheet(index);
}

Worksheet& Workbook::addWorksheet(const std::string& name) {
    sheets_.push_back(std::make_unique<Worksheet>("Sheet"));
    sheets_.back()->setName(name);
    // The sheet lives on the heap behind a unique_ptr, so this reference stays good when later
    // sheets make the vector grow.
    return *sheets_.back();
}

void Workbook::saveAs(const std::filesystem::path& file, int fileFormat) {
    if (fileFormat != xlOpenXMLWorkbook && fileFormat != xlOpenXMLWorkbookMacroEnabled)
        throw AutomationError("file format " + std::to_string(fileFormat) + " is not supported");
    std::string error;
    if (!writeXlsx(*this, file, &error)) throw AutomationError(error);
    // Path, name and format change only after the write has succeeded, so a failed save leaves the
    // book with its old ones.
    file_ = std::filesystem::absolute(file);
    name_ = file.filename().string();
    fileFormat_ = fileFormat;
}

Workbook& Workbooks::add() {
    if (application_.ended_) throw AutomationError("Excel has been closed");
    books_.push_back(std::make_unique<Workbook>());
    // The counter belongs to the collection and moves only here, so opened files do not use up a
    // number: add, open, add gives "Book1" and "Book2".
    books_.back()->setName("Book" + std::to_string(++untitled_));
    application_.active_ = books_.back().get();
    return *books_.back();
}

Workbook& Workbooks::open(const std::filesystem::path& file) {
    if (application_.ended_) throw AutomationError("Excel has been closed");
    // The file is read into a book of its own first. If that fails, neither the list nor the
    // active workbook has changed.
    auto book = std::make_unique<Workbook>();
    std::string error;
    if (!readXlsx(file, *book, &error)) throw AutomationError(error);
    book->setFile(std::filesystem::absolute(file));
    book->setName(file.filename().string());
    books_.push_back(std::move(book));
    application_.active_ = books_.back().get();
    return *books_.back();
}

Workbook& Workbooks::item(int index) {
    if (index < 1 || index > count())
        throw AutomationError("there is no workbook " + std::to_string(index));
    return *books_[static_cast<size_t>(index - 1)];
}

std::unique_ptr<Application> Application::create() {
    return std::unique_ptr<Application>(new Application());
}

// "Running" means that the recorded file still exists; no process is looked for. A missing value,
// an empty one or a deleted file gives nullopt, and only a failing store throws.
std::optional<std::filesystem::path> Application::runningWorkbook() {
    registry::Registry store;
    std::string error;
    const auto value = store.value(registry::Root::CurrentUser, kRunningKey, kRunningValue, &error);
    if (!error.empty()) throw AutomationError("registry store: " + error);
    if (!value || value->text.empty()) return std::nullopt;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(value->text, ec)) return std::nullopt;
    return std::filesystem::path(value->text);
}

std::unique_ptr<Application> Application::attachRunning() {
    const auto file = runningWorkbook();
    if (!file) throw AutomationError("no Excel is running");
    auto application = create();
    application->workbooks_.open(*file);
    application->visible_ = true;
    // Marks the workbook as already being with the user, so neither release() nor the destructor
    // hands it over a second time.
    application->attached_ = true;
    return application;
}

// Walks the recorded hand-overs and returns how many files it deleted. An entry whose file no
// longer matches its stamp is dropped without touching the file.
int Application::clearHandedOver(std::chrono::system_clock::time_point now) {
    registry::Registry store;
    std::string error;
    const auto handed = store.values(registry::Root::CurrentUser, kHandedOverKey, &error);
    if (!error.empty()) throw AutomationError("registry store: " + error);
    const auto running = runningWorkbook();
    int deleted = 0;
    for (const auto& [name, value] : handed) {
        const std::filesystem::path file = name;
        if (fileStamp(file) == value.text) {
            // Still as it was handed over: it goes once the user is surely done with it.
            const auto written = stampTime(value.text);
            // A file stays while it is the running workbook, its stamp has no readable time, it is
            // at most twelve hours old or it is held open. One written at 08:00 is still kept at
            // 20:00 sharp and may go after that. The time is converted because the file clock and
            // the system clock may have different epochs.
            if ((running && *running == file) || !written ||
                now - std::chrono::file_clock::to_sys(*written) <= kHandedOverKept ||
                heldOpen(file))
                continue;
            std::error_code ec;
            // A file that cannot be removed keeps its entry, so the next clearing tries again.
            if (!std::filesystem::remove(file, ec)) continue;
            ++deleted;
        }
        // Deleted, gone, or saved over by the user and so theirs: forgotten. Should the store
        // refuse, the next clearing forgets it.
        store.deleteValue(registry::Root::CurrentUser, kHandedOverKey, name, &error);
    }
    return deleted;
}

Application::~Application() {
    // After quit() or release() there is nothing left to hand over, and an attached workbook was
    // handed over before.
    if (ended_ || attached_) return;
    try {
        release();
    } catch (const std::exception& e) {
        // A destructor cannot report to the caller; say what was lost instead of hiding it.
        std::cerr << "Excel: the workbook could not be handed over: " << e.what() << "\n";
    }
}

Workbook& Application::activeWorkbook() {
    if (!active_) throw AutomationError("no workbook is open");
    return *active_;
}

Worksheet& Application::activeSheet() {
    return activeWorkbook().worksheet(1);
}

void Application::setFreezePanes(bool on) {
    Worksheet& sheet = activeSheet();
    if (!on) {
        sheet.freezePanes(0, 0);
        return;
    }
    // Rows above and columns left of the selection freeze. With C4 selected, top 4 and left 3 give
    // three rows and two columns; with A1 both are 0, the same as switching off.
    const Area selected = sheet.selection().area();
    sheet.freezePanes(selected.top - 1, selected.left - 1);
}

void Application::run(const std::string& macro) {
    if (ended_) throw AutomationError("Excel has been closed");
    std::string folded;
    for (char c : macro)
        folded += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (folded == "flowchart") {
        drawAssemblyFlowchart(*this);
        return;
    }
    throw AutomationError("the macro \"" + macro + "\" is not available");
}

void Application::quit() {
    // Drops the books without saving them. active_ points into this list, so it has to be cleared
    // along with it.
    workbooks_.books_.clear();
    active_ = nullptr;
    ended_ = true;
}

std::vector<std::filesystem::path> Application::release() {
    if (ended_) return {};
    // Set before any work, so that when a step below throws, the destructor does not start the
    // hand-over again.
    ended_ = true;
    std::vector<std::filesystem::path> handed;
    // An application that was never shown hands nothing over; its books are simply dropped.
    if (attached_ || !visible_) return handed;
    // Earlier hand-overs the user is done with make room first.
    clearHandedOver(std::chrono::system_clock::now());
    for (auto& book : workbooks_.books_) {
        std::filesystem::path file = handOverFile(book->name());
        std::string error;
        if (!writeXlsx(*book, file, &error)) throw AutomationError(error);
        registry::Registry store;
        // The stamp is taken after writing and before opening, so any later save by the user shows
        // up as a difference. Recording first also means that a file which fails to open is still
        // found by a later clearing.
        if (!store.setValue(registry::Root::CurrentUser, kHandedOverKey, file.string(),
                            registry::Value::string(fileStamp(file)), &error) ||
            !store.setValue(registry::Root::CurrentUser, kRunningKey, kRunningValue,
                            registry::Value::string(file.string()), &error))
            throw AutomationError("registry store: " + error);
        if (!openWithDesktop(file, &error)) throw NotOpenedError(file, error);
        handed.push_back(file);
    }
    return handed;
}

}  // namespace platform::excel
