#pragma once
// Fuzz input as settings: the values that a macro, an older version or a user's hand left in the
// settings store, for fuzz targets of the code that reads them. The store is a file in the fuzz
// target's own folder. Links the registry stand-in (tessa_registry).

#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "testing/fuzz_folder.h"

namespace testing_support {

// Empties the key (below HKEY_CURRENT_USER, e.g. "Software\Tessa\Paperella") of the fuzz
// target's store, then gives each of `names` what the input says: no value, or a string, an
// integer, a binary value or a list of strings of the input's choice.
inline void fuzzSettings(const std::string& target, const std::string& key,
                         const std::vector<std::string>& names, FuzzedDataProvider& input) {
    using platform::registry::Registry;
    using platform::registry::Root;
    using platform::registry::Value;
    static const bool pointed = [&] {
        return ::setenv("TESSA_REGISTRY", (fuzzFolder(target) / "registry.db").c_str(), 1) == 0;
    }();
    (void)pointed;
    Registry store;
    store.deleteKey(Root::CurrentUser, key);
    for (const std::string& name : names) {
        switch (input.ConsumeIntegralInRange<int>(0, 5)) {
            case 0:
                break;
            case 1:
            case 2:
                store.setValue(Root::CurrentUser, key, name,
                               Value::string(input.ConsumeRandomLengthString(300)));
                break;
            case 3:
                store.setValue(Root::CurrentUser, key, name,
                               Value::dword(input.ConsumeIntegral<uint32_t>()));
                break;
            case 4:
                store.setValue(Root::CurrentUser, key, name,
                               Value::binary(input.ConsumeBytes<uint8_t>(
                                   input.ConsumeIntegralInRange<size_t>(0, 16))));
                break;
            default: {
                std::vector<std::string> strings(input.ConsumeIntegralInRange<size_t>(0, 4));
                for (std::string& s : strings)
                    s = input.ConsumeRandomLengthString(40);
                store.setValue(Root::CurrentUser, key, name, Value::multiString(strings));
            }
        }
    }
}

}  // namespace testing_support
