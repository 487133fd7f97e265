#include "bom/family.h"

namespace bom {

std::string family_files::gridFile(int table) {
    return "StringGrid" + std::to_string(table) + ".txt";
}

void GridTable::setColumnCount(int count) {
    columnCount = count;
    for (auto& row : rows)
        row.resize(static_cast<size_t>(count));
}

void GridTable::setRowCount(size_t count) {
    rows.resize(count, std::vector<std::string>(static_cast<size_t>(columnCount)));
}

void GridTable::clearCells() {
    for (auto& row : rows)
        for (auto& cell : row)
            cell.clear();
}

bool SaveGridToFile(const GridTable&, const std::filesystem::path&, std::string* error) {
    if (error) *error = "not yet";
    return false;
}
bool LoadGridFromFile(GridTable&, const std::filesystem::path&, std::string* error) {
    if (error) *error = "not yet";
    return false;
}
bool loadGridFromText(GridTable&, std::string_view, std::string* error) {
    if (error) *error = "not yet";
    return false;
}

FamilyMessage versionMismatchOfLoadedBom() {
    return {};
}
FamilyMessage versionMismatchOfMember() {
    return {};
}
FamilyMessage memberImportError() {
    return {};
}
FamilyMessage familyOpenError() {
    return {};
}
FamilyMessage missingCustomerId() {
    return {};
}
FamilyMessage topWeightsNotAvailable() {
    return {};
}
FamilyMessage platformError(std::string text) {
    return {std::move(text), "", MessageIcon::Error, false};
}

FamilyIo FamilyIo::standard() {
    return {bom::userFolder(), containerPassword(), {}};
}

void FamilyBom::reset() {}
FamilyOutcome FamilyBom::checkLoadedBom(const std::filesystem::path&) {
    return {};
}
FamilyOutcome FamilyBom::start(const LoadedBom&) {
    return {};
}
FamilyOutcome FamilyBom::readMember(const std::filesystem::path&, const std::string&,
                                    FamilyMember&) {
    return {};
}
FamilyOutcome FamilyBom::readMemberThumbnails(const std::filesystem::path&, FamilyMember&) {
    return {};
}
bool FamilyBom::addMember(FamilyMember&&, std::string*) {
    return false;
}
FamilyOutcome FamilyBom::addMemberContainer(const std::filesystem::path&, const FamilyIo&) {
    return {};
}
void FamilyBom::addColumn() {}
FamilySearch FamilyBom::search(std::string_view, size_t) {
    return {};
}
std::string FamilyBom::proposedFileName() const {
    return {};
}
FamilyOutcome FamilyBom::save(const std::filesystem::path&, const std::string&,
                              const FamilyIo&) const {
    return {};
}
FamilyOutcome FamilyBom::load(const std::filesystem::path&, const std::string&, const FamilyIo&) {
    return {};
}
void FamilyBom::updateIndexes() {}

std::string memberKey(const PartNumberRules&, std::string_view) {
    return {};
}
std::string matrixProductName(const PartNumberRules&, std::string_view) {
    return {};
}
void toMatrixForm(std::vector<std::string>&, const PartNumberRules&) {}

}  // namespace bom
