/*
 * Keeps a log of events as one compact JSON object per line in the temp folder, so that one
 * process can append and another read. Writers and readers share nothing but that file and look up
 * its path anew for each call. Apart from the log, it registers a program as the opener of
 * .CATScript files.
 */
#include "catia_host/record.h"

#include <fcntl.h>
#include <unistd.h>

#include <QJsonDocument>
#include <fstream>

#include "platform/registry.h"
#include "platform/temp_folder.h"

namespace catia_host {

std::filesystem::path recordPath() {
    std::filesystem::path folder = platform::tempFolder();
    return folder.empty() ? folder : folder / "catia_host.jsonl";
}

bool appendEvent(const QJsonObject& event) {
    const std::filesystem::path path = recordPath();
    if (path.empty()) return false;
    QByteArray line = QJsonDocument(event).toJson(QJsonDocument::Compact) + "\n";
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // O_APPEND and a single write keep lines from several processes apart; a short write counts as
    // failure.
    bool ok = ::write(fd, line.constData(), static_cast<size_t>(line.size())) == line.size();
    ::close(fd);
    return ok;
}

std::vector<QJsonObject> readEvents() {
    std::vector<QJsonObject> events;
    std::ifstream in(recordPath());
    std::string line;
    while (std::getline(in, line)) {
        QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(line));
        // Lines that do not parse, such as one half written, are skipped.
        if (document.isObject()) events.push_back(document.object());
    }
    return events;
}

std::vector<QJsonObject> readEvents(const std::string& kind) {
    std::vector<QJsonObject> selected;
    for (QJsonObject& event : readEvents())
        if (event.value("event").toString().toStdString() == kind) selected.push_back(event);
    return selected;
}

bool registerCatScriptAssociation(const std::filesystem::path& program) {
    using platform::registry::Registry;
    using platform::registry::Root;
    using platform::registry::Value;
    Registry registry;
    // The quotes keep paths with blanks as one argument.
    const std::string command = "\"" + program.string() + "\" -macro \"%1\"";
    return registry.setValue(Root::ClassesRoot, ".CATScript", "", Value::string("CATIA.Script")) &&
           registry.setValue(Root::ClassesRoot, "CATIA.Script\\shell\\open\\command", "",
                             Value::string(command));
}

}  // namespace catia_host
