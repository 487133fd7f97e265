/*
 * Cuts a part name, whose pieces are separated by '+', into number, version, name, variant and
 * tail by rules that depend on the customer's edition. partNumber() comes first: its length places
 * the tail and, outside Zephorn, the version, so a change to it moves them too. Velmora finds the
 * number by character positions, the other editions by the first '+'. Positions given to charAt()
 * and copyChars() count from 1, those of the views from 0.
 */
#include "bom/part_number.h"

#include "bom/chars.h"

namespace bom {
namespace {

template <class View>
using Str = std::basic_string<typename View::value_type>;

// Length of the part number under the velmora rule: each later test overrides an earlier hit.
template <class View>
size_t velmoraLength(View name) {
    size_t length = 10;
    // The '+' stands one past the number, so position 14 means length 13. With '+' at both 7 and
    // 14, length becomes 13 and then 6.
    if (charAt(name, 14) == '+' && charAt(name, 11) != '+') length = 13;
    if (charAt(name, 15) == '+') length = 14;
    if (charAt(name, 7) == '+') length = 6;
    return length;
}

// Field `index` of the text split at "+" (GetFieldSep).
template <class View>
View plusField(View name, int index) {
    for (int i = 0; i < index; ++i) {
        size_t plus = name.find('+');
        if (plus == View::npos) return View();
        name.remove_prefix(plus + 1);
    }
    return name.substr(0, name.find('+'));
}

// Outside Velmora a name without '+' has an empty number, where plusField(name, 0) would give the
// whole name.
template <class View>
View partNumber(View name, Edition edition) {
    if (edition == Edition::Velmora) return copyChars(name, 1, velmoraLength(name));
    size_t plus = name.find('+');
    return plus == View::npos ? View() : name.substr(0, plus);
}

}  // namespace

Edition editionFor(std::string_view customerId) {
    if (customerId == "velmora") return Edition::Velmora;
    if (customerId == "zephorn") return Edition::Zephorn;
    return Edition::Default;
}

std::string PartNumberRules::GetPartNumber(std::string_view name) const {
    return withChars(name, [&](auto view) { return partNumber(view, edition_); });
}

std::string PartNumberRules::GetPartVersion(std::string_view name) const {
    return withChars(name, [&](auto view) -> Str<decltype(view)> {
        using View = decltype(view);
        size_t n = partNumber(view, edition_).size();
        switch (edition_) {
            case Edition::Velmora:
                return Str<View>(copyChars(view, n + 2, 2));
            case Edition::Zephorn: {
                Str<View> version(plusField(view, 1));
                size_t slash = version.find('/');
                // Only the first slash changes: "1/2/3" becomes "1.2/3".
                if (slash != Str<View>::npos) version[slash] = '.';
                return version;
            }
            case Edition::Default:
                break;
        }
        return Str<View>(copyChars(view, n + 2, 3));
    });
}

std::string PartNumberRules::GetPartName(std::string_view name) const {
    return withChars(name, [&](auto view) -> decltype(view) {
        using View = decltype(view);
        switch (edition_) {
            case Edition::Velmora: {
                // After the number come a separator, two version characters and another separator:
                // for length 10 the name starts at character 15, index 14.
                size_t start = velmoraLength(view) + 5;
                if (start > view.size()) return View();
                size_t plus = view.find('+', start - 1);
                if (plus == View::npos) return View();
                return view.substr(start - 1, plus - (start - 1));
            }
            case Edition::Zephorn:
                return plusField(view, 2);
            case Edition::Default:
                break;
        }
        size_t first = view.find('+');
        if (first == View::npos) return View();
        size_t second = view.find('+', first + 1);
        if (second == View::npos) return View();
        // The name needs a closing '+': "A+1+N" gives nothing here, while plusField() under
        // Zephorn gives "N".
        size_t third = view.find('+', second + 1);
        if (third == View::npos) return View();
        return view.substr(second + 1, third - second - 1);
    });
}

std::string PartNumberRules::GetPartVariant(std::string_view name) const {
    if (edition_ == Edition::Zephorn) return {};
    size_t plus = name.rfind('+');
    return plus == std::string_view::npos ? std::string() : std::string(name.substr(plus + 1));
}

// Outside Velmora a name without '+' is returned whole, because its number is empty.
std::string PartNumberRules::GetPartTail(std::string_view name) const {
    return withChars(name,
                     [&](auto view) { return view.substr(partNumber(view, edition_).size()); });
}

}  // namespace bom
