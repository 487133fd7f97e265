/*
 * Resolves a dotted path against a JSON state and gives back an object with either a value or an
 * error. answer strips the application prefix, then tries the document count, an indexed document
 * and the active document in turn; a path that matches none of them is an error. No state is kept
 * between calls, so a changed state shows in the next answer.
 */
#include "catia_host/automation_state.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace catia_host {
namespace {

QJsonObject value(const QJsonValue& v) {
    return QJsonObject{{"value", v}};
}
QJsonObject error(const QString& text) {
    return QJsonObject{{"error", text}};
}

// A document without the key gives an empty string, not an error.
QJsonObject documentMember(const QJsonObject& document, const QString& member) {
    if (member == "Name") return value(document.value("name").toString());
    if (member == "FullName") return value(document.value("fullName").toString());
    return error("The method " + member + " failed");
}

}  // namespace

QJsonObject answer(const QJsonObject& state, const QString& requested) {
    QString path = requested;
    while (path.startsWith("Application."))
        path = path.mid(12);
    const QJsonArray documents = state.value("documents").toArray();

    if (path == "Documents.Count") return value(documents.size());
    static const QRegularExpression item(R"(^Documents\.Item\((\d+)\)\.(\w+)$)");
    if (auto m = item.match(path); m.hasMatch()) {
        // A number too large for int becomes 0 and so counts as out of range.
        const int index = m.captured(1).toInt();
        if (index < 1 || index > documents.size()) return error("The index is out of range");
        return documentMember(documents.at(index - 1).toObject(), m.captured(2));
    }
    if (path.startsWith("ActiveDocument.")) {
        // A missing or non-integer value becomes 0, which means none.
        const int active = state.value("activeDocument").toInt(0);
        if (active < 1 || active > documents.size()) return error("There is no active document");
        const QString member = path.mid(15);
        if (member == "Sheets.ActiveSheet.GetPaperHeight" ||
            member == "Sheets.ActiveSheet.GetPaperWidth") {
            const QJsonObject sheet = state.value("activeSheet").toObject();
            const char* key = member.endsWith("Height") ? "paperHeight" : "paperWidth";
            // A missing activeSheet reads as an empty object, so it ends here too.
            if (!sheet.contains(key)) return error("The active document has no sheets");
            return value(sheet.value(key).toDouble());
        }
        return documentMember(documents.at(active - 1).toObject(), member);
    }
    return error("The method or property " + requested + " is not supported");
}

}  // namespace catia_host
