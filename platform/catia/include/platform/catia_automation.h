#pragma once
// Automation of the running CATIA: the application object that CATIA publishes while it runs,
// called late-bound by property path ("ActiveDocument.Name", "Documents.Item(2).FullName", ...).
//
// A running CATIA answers on a local socket, "CATIA.Application" in the shared temporary folder;
// each request is one line of JSON {"get": "<path>"} and each answer one line {"value": ...} or
// {"error": "<text>"}. Only a peer of the same user is talked to. The suite never starts CATIA
// this way: no answer means CATIA does not run.

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform::catia {

// CATIA does not run, does not answer, or refused a call.
class AutomationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The socket a running CATIA listens on.
std::filesystem::path automationSocketPath();

class Application {
public:
    // The running CATIA ("CATIA.Application"). Throws AutomationError when none answers.
    static Application running(std::chrono::milliseconds timeout = std::chrono::seconds(3));

    Application(Application&& other) noexcept;
    Application& operator=(Application&& other) noexcept;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
    ~Application();

    // Late-bound property reads; each throws AutomationError on failure or a value of another
    // kind.
    std::string getString(std::string_view path);
    double getNumber(std::string_view path);

    int documentCount();                  // Documents.Count
    std::string documentName(int index);  // Documents.Item(index).Name, index from 1
    std::string documentFullName(int index);
    std::string activeDocumentName();      // ActiveDocument.Name
    std::string activeDocumentFullName();  // ActiveDocument.FullName
    double activeSheetPaperHeight();       // ActiveDocument.Sheets.ActiveSheet.GetPaperHeight
    double activeSheetPaperWidth();

private:
    Application(int socket, std::chrono::milliseconds timeout);
    std::string call(std::string_view path);  // the answer line

    int socket_ = -1;
    std::chrono::milliseconds timeout_;
};

}  // namespace platform::catia
