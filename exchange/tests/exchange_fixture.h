#pragma once
// A test's exchange: its own settings store and temporary folder, a user folder named as the
// launcher names it, an exchange folder with documents and an output folder; the exchange
// window made with hooks that record messages and modal windows instead of showing them.

#include <QApplication>
#include <QDialog>
#include <QString>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/exchange_send.h"
#include "myfunctions/settings.h"
#include "testing/scratch.h"
#include "testing/wait.h"
#include "ui/form_main.h"
#include "ui/ui_common.h"

namespace exchange_test {

struct ShownMessage {
    std::string text, title;
    exchange::MessageKind kind;
};

class ExchangeFixture {
public:
    ExchangeFixture() {
        scratch.write("ex/Bracket.CATPart", std::string(100000, 'b'));
        scratch.write("ex/Bracket.CATDrawing", "drawing");
        std::filesystem::create_directories(scratch.path("out"));
        std::filesystem::create_directories(scratch.path("user/Tessa"));
        MyFunctions::WriteRegString("Tessa", "CurrentUserPath", userFolder().string());
        hooks.message = [this](const QString& text, const QString& title,
                               exchange::MessageKind kind) {
            messages.push_back({text.toStdString(), title.toStdString(), kind});
        };
        hooks.execModal = [this](QDialog* dialog) {
            modals.push_back(dialog->objectName().toStdString());
            if (onModal) onModal(dialog);
        };
        hooks.openFile = [this](QWidget*, const QString&) { return chosenFile; };
    }

    std::filesystem::path userFolder() const { return scratch.path("user/Tessa"); }
    std::filesystem::path exchangeFolder() const { return scratch.path("ex"); }
    std::string toolKey() const { return "Tessa\\" + exchangeFolder().string(); }
    QStringList arguments() const {
        return {QString::fromStdString(exchangeFolder().string()),
                QString::fromStdString(scratch.path("out").string()), "Bracket"};
    }

    // The mail account under the tool key, as a former run left it; the first recipient chosen.
    void storeAccount(int port, bool ssl = false) const {
        const std::string key = toolKey();
        MyFunctions::WriteRegString(key, "SenderCompany", "ACME");
        MyFunctions::WriteRegString(key, "SenderName", "Max Muster");
        MyFunctions::WriteRegString(key, "SMTPEMailAddress", "max@acme.example");
        MyFunctions::WriteRegString(key, "SMTPServer", "127.0.0.1");
        MyFunctions::WriteRegString(key, "SMTPPort", std::to_string(port));
        MyFunctions::WriteRegBool(key, "SSL", ssl);
        MyFunctions::WriteRegInteger(key, "LastRecipientAddress", 0);
    }

    // The exchange window, shown and past its first activation.
    std::unique_ptr<exchange_ui::TForm1> open() {
        auto form = std::make_unique<exchange_ui::TForm1>(hooks, arguments());
        form->show();
        testing_support::waitUntil([&] { return form->firstActivationDone(); });
        return form;
    }

    // Presses Send and waits until the Send has ended.
    void send(exchange_ui::TForm1& form) {
        bool finished = false;
        QObject::connect(&form, &exchange_ui::TForm1::sendFinished, [&] { finished = true; });
        form.SendBtnClick();
        if (form.sending())
            testing_support::waitUntil([&] { return finished; }, std::chrono::seconds(30));
    }

    testing_support::Scratch scratch;
    exchange_ui::Hooks hooks;
    std::vector<ShownMessage> messages;
    std::vector<std::string> modals;
    std::function<void(QDialog*)> onModal;
    QString chosenFile;
};

}  // namespace exchange_test
