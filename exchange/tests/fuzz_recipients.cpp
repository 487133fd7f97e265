// Fuzz target: the recipients list "RecipientList.dat" lies in the user folder and may come from
// a colleague or an older version: any bytes must load into the editor, each record select,
// show its boxes and be rewritten from them without harm.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/recipient_editor.h"
#include "core/recipients.h"
#include "testing/fuzz_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto file =
        testing_support::fuzzInputFile("parcelwing-recipients", "RecipientList.dat", data, size);
    const exchange::RecipientFile list = exchange::loadRecipients(file);
    exchange::RecipientEditor editor(list.records);
    (void)editor.names();
    for (int i = 0; i < int(list.records.size()) && i < 64; ++i) {
        (void)exchange::isFtpRecord(list.records[size_t(i)]);
        editor.select(i);
        exchange::RecipientBoxes boxes = editor.boxes();
        (void)exchange::splitFtpAddress(boxes.address);
        boxes = editor.edit(boxes);
        (void)editor.ftpClicked(boxes);
    }
    return 0;
}
