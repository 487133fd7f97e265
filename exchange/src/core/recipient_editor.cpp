#include "core/recipient_editor.h"

#include <QString>
#include <algorithm>

#include "core/recipients.h"
#include "myfunctions/fields.h"
#include "myfunctions/scramble.h"

namespace exchange {

using MyFunctions::GetField;
using MyFunctions::SetField;

RecipientEditor::RecipientEditor(std::vector<std::string> records) : records_(std::move(records)) {}

std::vector<std::string> RecipientEditor::names() const {
    std::vector<std::string> names;
    for (const std::string& record : records_)
        names.push_back(GetField(record, kName));
    return names;
}

void RecipientEditor::select(int index) {
    selected_ = index >= 0 && index < int(records_.size()) ? index : -1;
}

RecipientBoxes RecipientEditor::boxes() const {
    if (selected_ < 0) return {};
    const std::string& record = records_[size_t(selected_)];
    const std::string scrambled = GetField(record, kFtpPassword);
    return {GetField(record, kCompany),
            GetField(record, kName),
            GetField(record, kEMail),
            GetField(record, kFtpAddress),
            GetField(record, kFtpUser),
            scrambled.empty() ? std::string() : MyFunctions::UnscrambleText(scrambled),
            GetField(record, kFtpPort),
            isFtpRecord(record)};
}

RecipientBoxes RecipientEditor::edit(RecipientBoxes boxes) {
    boxes.address.erase(std::remove(boxes.address.begin(), boxes.address.end(), ' '),
                        boxes.address.end());
    if (selected_ < 0) return boxes;
    std::string& record = records_[size_t(selected_)];
    if (record.find(';') == std::string::npos) record = std::string(7, ';');
    record = SetField(record, kCompany, boxes.company);
    record = SetField(record, kName, boxes.name);
    record = SetField(record, kEMail, boxes.eMail);
    record = SetField(record, kFtpFlag, boxes.ftp ? kFtpTrue : kFtpFalse);
    if (boxes.ftp) {
        record = SetField(record, kFtpAddress, boxes.address);
        record = SetField(record, kFtpUser, boxes.user);
        record =
            SetField(record, kFtpPassword,
                     boxes.password.empty() ? std::string() : scrambledPassword(boxes.password));
        record = SetField(record, kFtpPort, boxes.port);
    }
    return boxes;
}

RecipientBoxes RecipientEditor::ftpClicked(RecipientBoxes boxes) {
    if (boxes.ftp) {
        if (boxes.address.empty()) boxes.address = "ftp.";
        if (boxes.user.empty()) boxes.user = "Anonymous";
        if (boxes.port.empty()) boxes.port = "21";
    } else if (boxes.address == "ftp.") {
        boxes.address.clear();
        boxes.user.clear();
        boxes.port.clear();
    }
    return edit(boxes);
}

void RecipientEditor::add() {
    selected_ = -1;
    records_.push_back("New Recipient" + std::string(7, ';'));
    selected_ = int(records_.size()) - 1;
}

void RecipientEditor::remove() {
    if (selected_ < 0) return;
    records_.erase(records_.begin() + selected_);
    selected_ = -1;
}

void RecipientEditor::moveUp() {
    if (selected_ <= 0) return;
    std::swap(records_[size_t(selected_)], records_[size_t(selected_ - 1)]);
    --selected_;
}

void RecipientEditor::moveDown() {
    if (selected_ < 0 || selected_ + 1 >= int(records_.size())) return;
    std::swap(records_[size_t(selected_)], records_[size_t(selected_ + 1)]);
    ++selected_;
}

RecipientEditor::Search RecipientEditor::search(const std::string& text) {
    if (text.empty()) return Search::NotFound;
    const QString wanted = QString::fromStdString(text);
    int start = 0;
    if (text == lastFound_ && selected_ >= 0) start = selected_ + 1;
    for (int i = start; i < int(records_.size()); ++i) {
        if (QString::fromStdString(GetField(records_[size_t(i)], kName))
                .contains(wanted, Qt::CaseInsensitive)) {
            selected_ = i;
            lastFound_ = text;
            return Search::Found;
        }
    }
    return Search::NotFound;
}

}  // namespace exchange
