/*
 * Checks how property paths such as "Documents.Item(2).Name" are answered from a JSON state,
 * without a window or a running host. Each case passes a state and a path to answer() and looks
 * for either "value" or "error" in the reply.
 */
#include "catia_host/automation_state.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

using catia_host::answer;

namespace {

// activeDocument counts from 1 like Item(), so 1 is Frame.CATDrawing.
QJsonObject state() {
    return QJsonDocument::fromJson(R"({
        "documents": [{"name": "Frame.CATDrawing", "fullName": "/w/Frame.CATDrawing"},
                      {"name": "A.CATPart", "fullName": "/w/A.CATPart"}],
        "activeDocument": 1,
        "activeSheet": {"paperHeight": 841, "paperWidth": 1189}})")
        .object();
}

}  // namespace

// With two documents, Item(0) and Item(3) lie just outside the range on either side. An unknown
// property and an unknown collection must give errors as well.
TEST(AutomationState, Table) {
    struct Case {
        const char* path;
        QJsonValue value;  // Undefined: an error is expected
    } cases[] = {
        {"Documents.Count", 2},
        {"Application.Application.Documents.Count", 2},
        {"Documents.Item(2).Name", "A.CATPart"},
        {"Documents.Item(1).FullName", "/w/Frame.CATDrawing"},
        {"Documents.Item(3).Name", QJsonValue::Undefined},
        {"Documents.Item(0).Name", QJsonValue::Undefined},
        {"ActiveDocument.Name", "Frame.CATDrawing"},
        {"ActiveDocument.Sheets.ActiveSheet.GetPaperHeight", 841.0},
        {"ActiveDocument.Sheets.ActiveSheet.GetPaperWidth", 1189.0},
        {"ActiveDocument.Bogus", QJsonValue::Undefined},
        {"Windows.Count", QJsonValue::Undefined},
    };
    for (const Case& c : cases) {
        QJsonObject reply = answer(state(), c.path);
        if (c.value.isUndefined()) {
            EXPECT_TRUE(reply.contains("error")) << c.path;
        } else {
            // An error reply without "value" yields Undefined here, which equals none of the
            // expected values.
            EXPECT_EQ(reply.value("value"), c.value) << c.path;
        }
    }
}

TEST(AutomationState, NoActiveDocumentIsAnError) {
    QJsonObject s = state();
    s.remove("activeDocument");
    EXPECT_TRUE(answer(s, "ActiveDocument.Name").contains("error"));
    // A state without a document list counts as 0 documents, not as an error.
    EXPECT_EQ(answer(QJsonObject{}, "Documents.Count").value("value"), 0);
}
