#pragma once
// The answers of the CATIA stand-in's automation socket, from a small state given as JSON:
//
//   {"documents": [{"name": "A.CATPart", "fullName": "/work/A.CATPart"}, ...],
//    "activeDocument": 1,                        // index from 1; 0 or missing: none
//    "activeSheet": {"paperHeight": 297, "paperWidth": 420}}
//
// Paths follow CATIA's object model: Documents.Count, Documents.Item(i).Name / .FullName,
// ActiveDocument.Name / .FullName, ActiveDocument.Sheets.ActiveSheet.GetPaperHeight /
// .GetPaperWidth; a leading "Application." (any number of them) is the application itself.

#include <QJsonObject>
#include <QString>

namespace catia_host {

// {"value": ...} or {"error": "..."}.
QJsonObject answer(const QJsonObject& state, const QString& path);

}  // namespace catia_host
