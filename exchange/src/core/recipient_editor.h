#pragma once
// The recipients editor without its window: a working copy of the list, the selection, the
// boxes filled from the selected record and the record rewritten from the boxes, search and
// reordering. Apply takes the working copy; Cancel drops it.

#include <string>
#include <vector>

namespace exchange {

// The editor's boxes; the password in plain text.
struct RecipientBoxes {
    std::string company, name, eMail, address, user, password, port;
    bool ftp = false;
    bool operator==(const RecipientBoxes&) const = default;
};

class RecipientEditor {
public:
    explicit RecipientEditor(std::vector<std::string> records);

    const std::vector<std::string>& records() const { return records_; }
    std::vector<std::string> names() const;
    int selected() const { return selected_; }

    // Selects a recipient (-1: none). Filling the boxes never changes a record.
    void select(int index);
    // The boxes of the selected record (empty without a selection).
    RecipientBoxes boxes() const;

    // A box changed: the selected record is rewritten from the boxes. Blanks are dropped from
    // the FTP address; while FTP is ticked, the FTP fields are written too. Returns the boxes as
    // they now read (the address without blanks).
    RecipientBoxes edit(RecipientBoxes boxes);
    // The FTP box was (un)ticked: ticked, empty boxes get "ftp.", "Anonymous" and "21"; unticked
    // with the address still "ftp.", address, user and port are emptied. Then as edit().
    RecipientBoxes ftpClicked(RecipientBoxes boxes);

    void add();  // "New Recipient", selected
    void remove();
    void moveUp();
    void moveDown();

    enum class Search { Found, NotFound };
    // Finds the next name holding the text (letter case ignored, beyond ASCII too): from the
    // first name, or after the selected one when the same text was found last time; no wrap.
    Search search(const std::string& text);

private:
    std::vector<std::string> records_;
    int selected_ = -1;
    std::string lastFound_;
};

}  // namespace exchange
