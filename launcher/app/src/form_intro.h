#pragma once
// The start picture: a borderless, stay-on-top black window in the centre of the desktop with the
// product picture and the version text.

#include <QWidget>

class TOutlookBtn;

namespace tessa_app {

inline constexpr const char* TessaVersion = "R2.1g";

class TFormIntro : public QWidget {
    Q_OBJECT
public:
    explicit TFormIntro(QWidget* parent = nullptr);

    TOutlookBtn* VersionLabel = nullptr;

    // Shows the picture for `rounds` rounds of a 12 ms pause and message processing, then closes
    // it; the bar stays alive meanwhile.
    void showForRounds(int rounds = 200);
};

}  // namespace tessa_app
