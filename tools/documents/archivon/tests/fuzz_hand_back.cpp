// Fuzz target: the hand-back file "hs.dat" as the release macro leaves it (the open documents):
// any bytes must read into the document rows and release and unrelease them without harm. The
// files the lines name are looked at, never changed.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "archivon_list.h"
#include "testing/fuzz_folder.h"

namespace {

class UntouchedFiles : public archivon::FilePermissions {
public:
    bool setReadOnly(const std::string&, bool, std::string* error) override {
        if (error) *error = "left alone";
        return false;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto file = testing_support::fuzzInputFile("archivon-hs", "hs.dat", data, size);
    MyFunctions::HandBackFile handBack;
    if (!handBack.load(file)) return 0;
    UntouchedFiles files;
    std::vector<archivon::DocumentRow> rows = archivon::loadDocuments(handBack, files);
    std::vector<int> all;
    for (const archivon::DocumentRow& row : rows) {
        (void)archivon::pictureName(row.state);
        all.push_back(int(all.size()));
    }
    int memo = archivon::countToReload(rows);
    for (bool release : {true, false}) {
        const archivon::ReleaseOutcome outcome =
            archivon::releaseRows(rows, all, release, memo, files);
        (void)archivon::failureMessage(outcome.failures);
    }
    return 0;
}
