#pragma once
// Strukton's windows under test: one application, a scratch folder with its own settings store,
// temporary and application-data folders, fixture BOMs, and an answerer for the modal windows.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <deque>
#include <functional>
#include <set>

#include "bom/container.h"
#include "bom/thumbnails.h"
#include "bom_test_util.h"
#include "bom_ui/form_main.h"
#include "myfunctions/key_rule_field.h"
#include "platform/excel.h"
#include "testing/scratch.h"
#include "testing/user_input.h"
#include "testing/wait.h"
#include "testing/window_check.h"

namespace strukton::test {

namespace fs = std::filesystem;
using bom::test::part;
using bom::test::product;
using testing_support::Scratch;
using testing_support::waitUntil;

inline QApplication& app() {
    static int argc = 1;
    static char arg0[] = "strukton_tests";
    static char* argv[] = {arg0, nullptr};
    static QApplication* instance = [] {
        auto* made = new QApplication(argc, argv);
        MyFunctions::InstallOneLineFields();  // as the program does
        return made;
    }();
    return *instance;
}

// A scratch folder whose application-data folder is its own as well.
class Sandbox : public Scratch {
public:
    Sandbox() {
        app();
        const char* data = std::getenv("XDG_DATA_HOME");
        previousData_ = data ? std::optional<std::string>(data) : std::nullopt;
        ::setenv("XDG_DATA_HOME", path("appdata").c_str(), 1);
        // Workbooks handed to the user are recorded, not opened.
        platform::excel::setOpener([this](const fs::path& file, std::string*) {
            excelOpened.push_back(file);
            return true;
        });
    }
    ~Sandbox() {
        platform::excel::setOpener(nullptr);
        if (previousData_)
            ::setenv("XDG_DATA_HOME", previousData_->c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
    }
    fs::path iniFile() const { return path("appdata/Strukton/strukton.ini"); }
    fs::path userFolder() const { return path("appdata/Tessa"); }
    std::vector<fs::path> excelOpened;  // the workbooks handed to the spreadsheet program

private:
    std::optional<std::string> previousData_;
};

// The text with the first `from` replaced by `to` (which must be there).
inline std::string replaced(std::string text, const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
    return text;
}

inline void writePicture(const fs::path& file, uint32_t argb) {
    std::string error;
    ASSERT_TRUE(platform::image::writeJpeg(file, platform::image::Image::filled(132, 100, argb), 95,
                                           &error))
        << error;
}

// The fixture BOM: a top product with two instances of assembly A (a part used three times in
// each: 3/6), a part with a drawing, 3D data and a comment, a mirrored part, a part of weight
// 12.5 and a none-volume part; solid-colour pictures for some rows.
inline std::vector<std::string> fixtureRecords() {
    auto with = [](std::string record, int field, const std::string& value) {
        std::vector<std::string> cells;
        size_t start = 0;
        for (int i = 0; i < 13; ++i) {
            size_t end = record.find(';', start);
            cells.push_back(record.substr(start, end - start));
            start = end + 1;
        }
        cells[field] = value;
        std::string joined;
        for (const auto& c : cells)
            joined += c + ";";
        return joined + record.substr(start);
    };
    std::vector<std::string> r = {
        "4711-000+A01+Fixture Box",
        product("top", 0, "4711-000+A01+Box.1[ZID1]*IP", "1"),
        product("asm", 1, "4711-100+A01+Frame.1[ZID2]*IP4711-000+A01+Box.1[ZID1]", "2"),
        part("bolt", 2, "4711-101+A01+Bolt+X*IP4711-100+A01+Frame.1[ZID2]", "12.5", "3"),
        part("bolt", 2, "4711-101+A01+Bolt+X*IP4711-100+A01+Frame.1[ZID2]", "12.5", "4"),
        part("bolt", 2, "4711-101+A01+Bolt+X*IP4711-100+A01+Frame.1[ZID2]", "12.5", "5"),
        product("asm", 1, "4711-100+A01+Frame.2[ZID6]*IP4711-000+A01+Box.1[ZID1]", "6"),
        part("bolt", 2, "4711-101+A01+Bolt+X*IP4711-100+A01+Frame.2[ZID6]", "12.5", "7"),
        part("bolt", 2, "4711-101+A01+Bolt+X*IP4711-100+A01+Frame.2[ZID6]", "12.5", "8"),
        part("bolt", 2, "4711-101+A01+Bolt+X*IP4711-100+A01+Frame.2[ZID6]", "12.5", "9"),
        with(with(with(part("plate", 1, "4711-200+A01+Plate+X*IP4711-000+A01+Box.1[ZID1]", "250",
                            "10"),
                       bom::Field2D, "X"),
                  bom::Field3D, "X"),
             bom::FieldComment, "X"),
        part("clip", 1, "4711-300+A01+Clip+LH*IP4711-000+A01+Box.1[ZID1]", "3", "11", "X"),
        part("foil", 1, "4711-400+A01+Foil+X*IP4711-000+A01+Box.1[ZID1]", "0", "12"),
    };
    return r;
}

// Writes the fixture export folder (markers and pictures) and returns its export file.
inline fs::path writeFixtureExport(const Scratch& scratch,
                                   const std::string& folderName = "-BOMtemp", bool unlocked = true,
                                   std::vector<std::string> records = fixtureRecords()) {
    const fs::path folder = scratch.path(folderName);
    fs::create_directories(folder);
    std::string error;
    EXPECT_TRUE(bom::writeTextLines(folder / "Strukton.dat", records, &error)) << error;
    scratch.write(folderName + "/date.vzk", " 01.02.2026 10:11:12\r\n");
    scratch.write(folderName + "/creator.vzk", " designer\r\n");
    if (unlocked) scratch.write(folderName + "/BOMNotLocked.vzk", "");
    writePicture(folder / "top.jpg", 0xFF2050C0u);
    writePicture(folder / "bolt.jpg", 0xFF30A040u);
    writePicture(folder / "plate.jpg", 0xFFC08020u);
    return folder / "Strukton.dat";
}

// Builds an export folder in the core and saves it as the container.
inline void buildAndSave(const fs::path& folder, const fs::path& container, bool locked = false) {
    bom::BomSession session;
    session.folder = folder;
    std::string error;
    EXPECT_TRUE(session.loadRecords(&error)) << error;
    bom::ThumbnailList thumbnails;
    session.thumbnails = &thumbnails;
    bom::BuildEnvironment environment;
    EXPECT_TRUE(bom::build(session, environment).ok);
    fs::create_directories(container.parent_path());
    EXPECT_TRUE(bom::saveContainer(session, {container, false, locked, "designer"}, {}, &error))
        << error;
}

// Builds the fixture in the core and saves it as a container.
inline fs::path writeFixtureContainer(const Scratch& scratch, const std::string& name,
                                      bool locked = false) {
    const fs::path exportFile =
        writeFixtureExport(scratch, "source-" + fs::path(name).filename().string(), !locked);
    const fs::path container = scratch.path(name);
    buildAndSave(exportFile.parent_path(), container, locked);
    return container;
}

// Answers the modal windows that come up: message boxes with the scripted answers in order
// ("Yes", "No", "Cancel", "OK", or "Enter": the Return key from the X server, as a user at the
// keyboard answers), other dialogs through `onDialog`, each time one is shown.
// Every message is recorded; one without an answer left fails the test and is cancelled.
// Each window is looked at as it shows, before it is answered: its texts must show whole (once
// per message text and per dialog caption in a test program).
class Answerer : public QObject {
public:
    struct Message {
        QString caption, text;
    };

    Answerer() { qApp->installEventFilter(this); }
    ~Answerer() override { qApp->removeEventFilter(this); }

    std::deque<QString> answers;
    std::vector<Message> messages;
    // A dialog other than a message box, once it shows; return true when it was handled.
    std::function<bool(QWidget*)> onDialog;

    std::vector<QString> captions() const {
        std::vector<QString> list;
        for (const auto& m : messages)
            list.push_back(m.caption);
        return list;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show) return false;
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (!dialog || !dialog->isWindow()) return false;
        // Handled once the dialog runs its own loop.
        QTimer::singleShot(0, dialog, [this, dialog] { handle(dialog); });
        return false;
    }

private:
    void handle(QDialog* dialog) {
        // A window that does not wait for an answer (the value list) is left to the test.
        if (!dialog->isVisible() || !dialog->isModal()) return;
        auto* box = qobject_cast<QMessageBox*>(dialog);
        const QPointer<QDialog> guard(dialog);
        static std::set<QString> lookedAt;
        if (lookedAt.insert(dialog->windowTitle() + '\n' + (box ? box->text() : QString()))
                .second) {
            testing_support::expectShownWhole(dialog);
            // A caption with a "/" ("Change Weight / Density") names no file: its picture is kept
            // under the caption with a "-" in its place.
            if (guard && dialog->windowTitle().contains('/'))
                testing_support::saveWindowPicture(
                    dialog,
                    "window-" + QString(dialog->windowTitle()).replace('/', '-').toStdString());
        }
        if (!guard || !dialog->isVisible()) return;
        if (!box) {
            if (onDialog) onDialog(dialog);
            return;
        }
        messages.push_back({box->windowTitle(), box->text()});
        QString answer = "Cancel";
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected message: " << box->windowTitle().toStdString() << ": "
                          << box->text().toStdString();
        } else {
            answer = answers.front();
            answers.pop_front();
        }
        if (answer == "Enter") {
            pressReturn(box);
            return;
        }
        for (QAbstractButton* b : box->buttons())
            if (b->text().remove('&') == answer) {
                b->click();
                return;
            }
        box->reject();
    }

    // Return, made by the X server, goes to the button that has the focus in the box.
    static void pressReturn(QMessageBox* box) {
        QWidget* button = box->focusWidget();
        testing_support::pressKey(button ? button : box, Qt::Key_Return);
    }
};

// The lines the viewer stand-ins logged: program name and arguments.
inline std::vector<std::vector<std::string>> loggedStarts(const fs::path& log) {
    std::vector<std::vector<std::string>> starts;
    QFile file(QString::fromStdString(log.string()));
    if (!file.open(QIODevice::ReadOnly)) return starts;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.trimmed().isEmpty()) continue;
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        std::vector<std::string> start{object["program"].toString().toStdString()};
        for (const QJsonValue& argument : object["arguments"].toArray())
            start.push_back(argument.toString().toStdString());
        starts.push_back(start);
    }
    return starts;
}

// A main window started as the program would be, with file choices scripted.
struct Window {
    explicit Window(const StartOptions& options) : form(std::make_unique<TForm1>(options)) {
        form->chooseFile = [this](FileRequest request, const std::string& proposal) {
            requests.emplace_back(request, proposal);
            if (files.empty()) return fs::path();
            fs::path file = files.front();
            files.pop_front();
            return file;
        };
        form->endProgram = [this] { ++ended; };
        QObject::connect(form.get(), &TForm1::buildFinished, [this](bool ok) {
            ++builds;
            if (!ok) ++failedBuilds;
        });
        form->show();
    }
    ~Window() {
        if (form) {
            form->hide();
            form.reset();
        }
    }
    // Waits until `count` builds have ended and nothing runs any more.
    bool waitForBuilds(int count) {
        return waitUntil([&] { return builds >= count && !form->busy(); },
                         std::chrono::seconds(20));
    }

    std::unique_ptr<TForm1> form;
    std::deque<fs::path> files;  // answers to the file dialogs; empty: cancelled
    std::vector<std::pair<FileRequest, std::string>> requests;
    int ended = 0;
    int builds = 0;
    int failedBuilds = 0;
};

}  // namespace strukton::test
