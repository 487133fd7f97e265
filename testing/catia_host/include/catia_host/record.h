#pragma once
// What the CATIA stand-in recorded: one JSON line per event in "catia_host.jsonl" of the shared
// temporary folder. Events:
//   {"event":"ready","window":<id>,"document":<id>,"pid":<pid>}     the host's windows are up
//   {"event":"macro","path":"...","content":"...","arguments":[...]} a macro it was handed
//   {"event":"key","type":"down"|"up","key":"Escape","ms":<time>}   a key one of its windows got
//   {"event":"activated","ms":<time>}                               its main window got active
//   {"event":"automation","get":"<path>"}                           an automation call it answered

#include <QJsonObject>
#include <filesystem>
#include <string>
#include <vector>

namespace catia_host {

std::filesystem::path recordPath();

// Appends one event (a single write, so that several processes can record at once).
bool appendEvent(const QJsonObject& event);

// All events recorded so far, in order; an unreadable line is skipped.
std::vector<QJsonObject> readEvents();
std::vector<QJsonObject> readEvents(const std::string& kind);

// Registers `program` as the open command of ".CATScript" files in HKEY_CLASSES_ROOT of the
// current registry store: "<program>" -macro "%1".
bool registerCatScriptAssociation(const std::filesystem::path& program);

}  // namespace catia_host
