// fetch_helper LIST COUNT
// Fetches COUNT numbers from the document list, one after the other as a designer's Paperella
// does, and prints each number on a line; "failed <kind>" and exit code 1 when a fetch fails.

#include <cstdio>
#include <cstdlib>

#include "document_list.h"

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const int count = std::atoi(argv[2]);
    for (int i = 0; i < count; ++i) {
        const paperella::FetchResult result =
            paperella::fetchNextNumber(argv[1], 8, true, paperella::LockPatience{});
        if (result.kind != paperella::FetchResult::Kind::Number) {
            std::printf("failed %d\n", int(result.kind));
            return 1;
        }
        std::printf("%s\n", result.number.c_str());
        std::fflush(stdout);
    }
    return 0;
}
