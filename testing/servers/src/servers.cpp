/*
 * Starts the outside programs that mail, file transfer and keyring tests talk to, each as a child
 * process held by the object that stands for it. The Python servers report their port through a
 * file beside their folder; the constructors wait for it, and a port of 0 means the server did not
 * come up. Received mails come back through the file system: mails() reads the server's folder,
 * and the waiting methods poll it. The keyring object starts a private message bus first, then the
 * keyring daemon on it, and talks to both through dbus-send.
 */
#include "testing/servers.h"

#include <signal.h>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/mail.h"
#include "testing/scratch.h"
#include "testing/unique.h"
#include "testing/wait.h"

namespace test_servers {
namespace {

namespace fs = std::filesystem;
using testing_support::Child;
using testing_support::ChildOptions;
using testing_support::Scratch;
using testing_support::waitUntil;

constexpr const char* kPython = "/usr/bin/python3";  // the one with aiosmtpd and pyftpdlib

// The servers' options: no byte code written into the source folder.
ChildOptions serverOptions(const fs::path& log) {
    return ChildOptions{{"PYTHONDONTWRITEBYTECODE=1"}, false, log};
}

// The wait ends early when the child has died, and the last line then gives 0 even if a number was
// read before. A file that never appears leaves port at 0 too, so callers check for 0 alone.
int waitForPort(const fs::path& portFile, Child& child, std::chrono::milliseconds timeout) {
    int port = 0;
    waitUntil(
        [&] {
            if (!child.running()) return true;
            // Opened anew at each try: while the file is absent or still empty the extraction
            // fails and the wait goes on.
            std::ifstream in(portFile);
            return static_cast<bool>(in >> port);
        },
        timeout);
    return child.running() ? port : 0;
}

std::string text(const QJsonObject& object, const char* name) {
    return object.value(name).toString().toStdString();
}

// A name that is missing or holds no array gives an empty list. An element that is no string keeps
// its place as an empty string, so positions still match.
std::vector<std::string> texts(const QJsonObject& object, const char* name) {
    std::vector<std::string> result;
    for (const QJsonValue& value : object.value(name).toArray())
        result.push_back(value.toString().toStdString());
    return result;
}

}  // namespace

std::optional<Certificate> makeCertificate(const fs::path& folder, const std::string& name) {
    fs::create_directories(folder);
    Certificate made{folder / (name + ".pem"), folder / (name + ".key")};
    Child openssl(
        "openssl",
        {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
         "-keyout", made.key.string(), "-out", made.certificate.string(), "-days", "2", "-subj",
         "/CN=" + name, "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1"},
        ChildOptions{{}, false, folder / (name + ".log")});
    // wait() gives nullopt after 20 s, and that is unequal to 0 as well, so a timeout counts as a
    // failure like a bad exit code.
    if (openssl.wait(20s) != 0 || !fs::exists(made.certificate)) return std::nullopt;
    return made;
}

// Made at the first call and then shared by the whole test program, as each certificate costs a
// run of openssl. A member is empty when its run failed, so test it before use.
const Authorities& authorities() {
    struct Made : Authorities {
        Made() : folder(testing_support::makeUniqueFolder("tessa-test-ca-")) {
            trusted = makeCertificate(folder, "trusted");
            other = makeCertificate(folder, "other");
        }
        ~Made() {
            // With the error code a failed removal is ignored; an exception leaving a destructor
            // would end the program.
            std::error_code ec;
            fs::remove_all(folder, ec);
        }
        fs::path folder;
    };
    static const Made made;
    return made;
}

// The variable belongs to the whole process, so it also reaches children started while the object
// lives. The destructor removes it and restores no earlier value: keep one such object at a time.
TrustedRoots::TrustedRoots(const fs::path& file) {
    ::setenv(platform::net::kCaFileVariable, file.c_str(), 1);
}

TrustedRoots::~TrustedRoots() {
    ::unsetenv(platform::net::kCaFileVariable);
}

SmtpServer::SmtpServer(const fs::path& folder, const SmtpOptions& options) : folder_(folder) {
    // Only the parent is made here, since the port file and the log go there: for a folder
    // /tmp/a/mail they are /tmp/a/mail.port and /tmp/a/mail.log.
    fs::create_directories(folder_.parent_path());
    const fs::path portFile = folder_.string() + ".port";
    std::vector<std::string> arguments{TESSA_TEST_SERVERS_DIR "/smtp_server.py", "--folder",
                                       folder_.string(), "--port-file", portFile.string()};
    if (options.tls) {
        arguments.insert(arguments.end(),
                         {"--tls", options.tls->certificate.string(), options.tls->key.string()});
    }
    // Without a user name neither option is passed, even when a password is set.
    if (!options.user.empty())
        arguments.insert(arguments.end(), {"--user", options.user, "--password", options.password});
    child_ = std::make_unique<Child>(kPython, arguments, serverOptions(folder_.string() + ".log"));
    port_ = waitForPort(portFile, *child_, 20s);
}

std::vector<ReceivedMail> SmtpServer::mails() const {
    std::vector<fs::path> files;
    std::error_code ec;
    // With the error code, a folder that does not exist yet gives an empty list rather than an
    // exception.
    for (const auto& entry : fs::directory_iterator(folder_, ec))
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    // Directory order is unspecified. mailsBeforeSentinel() takes the last entry for the newest
    // mail, so the file names have to sort in order of arrival.
    std::sort(files.begin(), files.end());
    std::vector<ReceivedMail> result;
    for (const fs::path& file : files) {
        const QJsonObject info =
            QJsonDocument::fromJson(QByteArray::fromStdString(Scratch::read(file))).object();
        ReceivedMail mail;
        mail.mailFrom = text(info, "mail_from");
        mail.recipients = texts(info, "rcpt_tos");
        mail.from = text(info, "from");
        mail.replyTo = text(info, "reply_to");
        mail.to = text(info, "to");
        mail.subject = text(info, "subject");
        mail.contentType = text(info, "content_type");
        mail.body = text(info, "body");
        mail.attachments = texts(info, "attachments");
        mail.attachmentTypes = texts(info, "attachment_types");
        mail.tls = info.value("tls").toBool();
        mail.login = text(info, "login");
        // The files of one mail share a name: a.json leads to the folder "a" and the raw message
        // a.eml.
        fs::path base = file;
        base.replace_extension();
        mail.folder = base;
        mail.raw = Scratch::read(base.string() + ".eml");
        result.push_back(std::move(mail));
    }
    return result;
}

// On a timeout the mails found so far are returned, so a caller that needs `count` of them checks
// the size. More than `count` may come back as well.
std::vector<ReceivedMail> SmtpServer::waitForMails(size_t count,
                                                   std::chrono::milliseconds timeout) {
    std::vector<ReceivedMail> result;
    waitUntil(
        [&] {
            result = mails();
            return result.size() >= count;
        },
        timeout);
    return result;
}

// Tells which mails came in without waiting out a fixed time: a marker mail is sent last and its
// arrival ends the wait. With 2 mails in the folder it waits for 3 and returns the first 2.
std::vector<ReceivedMail> SmtpServer::mailsBeforeSentinel() {
    const size_t before = mails().size();
    platform::net::SmtpSession session({"127.0.0.1", port_, "", "", false});
    platform::net::MailMessage sentinel{
        "sentinel@test.invalid", "", {"sentinel@test.invalid"}, "sentinel", "", {}};
    std::string error;
    std::vector<ReceivedMail> all;
    if (session.send(sentinel, {}, &error)) all = waitForMails(before + 1);
    // The list is still empty when sending failed, so that is tested before back(). ADD_FAILURE
    // marks the test as failed but lets it run on.
    if (all.empty() || all.back().subject != "sentinel") {
        ADD_FAILURE() << "the sentinel did not arrive: " << error;
        return all;
    }
    all.pop_back();
    return all;
}

FtpServer::FtpServer(const fs::path& root, const FtpOptions& options) : root_(root) {
    fs::create_directories(root_);
    const fs::path portFile = root_.string() + ".port";
    // The port of an earlier server of the same folder is not this one's.
    fs::remove(portFile);
    std::vector<std::string> arguments{TESSA_TEST_SERVERS_DIR "/ftp_server.py", "--root",
                                       root_.string(), "--port-file", portFile.string()};
    if (!options.user.empty())
        arguments.insert(arguments.end(), {"--user", options.user, "--password", options.password});
    // A value of 0 leaves the option out, so the script's own default holds; the next option works
    // alike.
    if (options.throttleBytesPerSecond > 0)
        arguments.insert(arguments.end(),
                         {"--throttle", std::to_string(options.throttleBytesPerSecond)});
    if (options.dropUploadAfterBytes > 0)
        arguments.insert(arguments.end(),
                         {"--drop-after", std::to_string(options.dropUploadAfterBytes)});
    child_ = std::make_unique<Child>(kPython, arguments, serverOptions(root_.string() + ".log"));
    port_ = waitForPort(portFile, *child_, 20s);
}

// With a grace of 0, SIGKILL follows SIGTERM without a pause, so a transfer under way is cut off.
// port_ keeps its number.
void FtpServer::kill() {
    if (child_) child_->stop(std::chrono::milliseconds(0));
}

PrivateKeyring::PrivateKeyring(const fs::path& folder, Kind kind)
    : folder_(folder),
      busName_(testing_support::uniqueName("tessa-bus-")),
      runtime_(testing_support::makeUniqueFolder("tessa-run-", "/tmp")) {
    fs::create_directories(folder_ / "home/.local/share");
    fs::permissions(runtime_, fs::perms::owner_all);
    const fs::path config = folder_ / "bus.conf";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // daemon reads it. It names no service folder, so the bus starts no services by itself.
    std::ofstream(config)
        << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n  <type>session</type>\n"
           "  <listen>"
        << busAddress()
        << "</listen>\n  <auth>EXTERNAL</auth>\n"
           "  <policy context=\"default\">\n"
           "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
           "    <allow eavesdrop=\"true\"/>\n    <allow own=\"*\"/>\n  </policy>\n"
           "</busconfig>\n";
    // --nofork keeps the daemon a direct child, so stopping bus_ stops the daemon itself.
    bus_ = std::make_unique<Child>(
        "dbus-daemon", std::vector<std::string>{"--config-file=" + config.string(), "--nofork"},
        ChildOptions{{}, false, folder_ / "bus.log"});
    // The bus itself answers GetId, so a string in the reply shows that it listens. Without that
    // within 10 s the constructor returns before it sets ready_ or starts the keyring.
    if (!waitUntil(
            [&] {
                return call({"--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                             "org.freedesktop.DBus.GetId"})
                           .find("string") != std::string::npos;
            },
            10s))
        return;
    if (kind == Kind::BusOnly) {
        ready_ = true;
        return;
    }
    ChildOptions options;
    // Home and data folders lie in folder_, so the daemon keeps its keyring files there and not in
    // the user's home.
    options.environment = {"DBUS_SESSION_BUS_ADDRESS=" + busAddress(),
                           "HOME=" + (folder_ / "home").string(),
                           "XDG_DATA_HOME=" + (folder_ / "home/.local/share").string(),
                           "XDG_RUNTIME_DIR=" + runtime_.string(),
                           "XDG_CONFIG_HOME=" + (folder_ / "home/.config").string()};
    options.input = true;
    options.output = folder_ / "keyring.log";
    keyring_ = std::make_unique<Child>(
        "gnome-keyring-daemon",
        std::vector<std::string>{"--foreground", "--unlock", "--components=secrets"}, options);
    // --unlock reads the password from standard input up to its end, so the pipe has to be closed
    // after this line or the daemon would go on waiting.
    keyring_->send("test-keyring");
    keyring_->closeInput();
    // Ready once the login keyring exists and is the default collection.
    ready_ = waitUntil(
        [&] {
            return call({"--dest=org.freedesktop.secrets", "/org/freedesktop/secrets",
                         "org.freedesktop.Secret.Service.ReadAlias", "string:default"})
                       .find("/collection/") != std::string::npos;
        },
        15s);
}

// A process halted by SIGSTOP does not act on SIGTERM, so the keyring is resumed first. It ends
// before the bus it is connected to, and the runtime folder goes last, when neither uses it.
PrivateKeyring::~PrivateKeyring() {
    pause(false);
    keyring_.reset();
    bus_.reset();
    std::error_code ignored;
    fs::remove_all(runtime_, ignored);
}

// An abstract socket has no file to clean up, and the unique name keeps runs side by side apart.
std::string PrivateKeyring::busAddress() const {
    return "unix:abstract=" + busName_;
}

std::vector<std::string> PrivateKeyring::environment() const {
    return {"DBUS_SESSION_BUS_ADDRESS=" + busAddress()};
}

// The limits of 2 s for the reply and 5 s for the process keep a keyring halted by pause() from
// blocking the test. A failure gives an empty string, in which the callers' find() finds nothing.
// Calls share one output file, so they must not overlap.
std::string PrivateKeyring::call(const std::vector<std::string>& arguments) const {
    std::vector<std::string> all{"--bus=" + busAddress(), "--print-reply", "--type=method_call",
                                 "--reply-timeout=2000"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    const fs::path output = folder_ / "dbus-send.out";
    std::error_code ec;
    fs::remove(output, ec);
    Child send("dbus-send", all, ChildOptions{{}, false, output});
    if (send.wait(5s) != 0) return {};
    return Scratch::read(output);
}

// The result is the Locked property read back afterwards, not the reply to Lock.
bool PrivateKeyring::lock() {
    const std::string collection =
        call({"--dest=org.freedesktop.secrets", "/org/freedesktop/secrets",
              "org.freedesktop.Secret.Service.ReadAlias", "string:default"});
    const size_t start = collection.find("\"/org/freedesktop/secrets/collection/");
    if (start == std::string::npos) return false;
    // Cuts out what stands between the quotes: "/org/freedesktop/secrets/collection/login" gives
    // that path without them.
    const std::string path =
        collection.substr(start + 1, collection.find('"', start + 1) - start - 1);
    call({"--dest=org.freedesktop.secrets", "/org/freedesktop/secrets",
          "org.freedesktop.Secret.Service.Lock", "array:objpath:" + path});
    return call({"--dest=org.freedesktop.secrets", path, "org.freedesktop.DBus.Properties.Get",
                 "string:org.freedesktop.Secret.Collection", "string:Locked"})
               .find("boolean true") != std::string::npos;
}

// A halted daemon stays connected to the bus but answers nothing until it is resumed. False when
// no keyring runs, as with Kind::BusOnly.
bool PrivateKeyring::pause(bool paused) {
    return keyring_ && keyring_->running() &&
           ::kill(keyring_->pid(), paused ? SIGSTOP : SIGCONT) == 0;
}

// An entry of the same form as environment() gives, but its socket file does not exist, so
// connecting fails at once instead of timing out.
std::string unreachableBus() {
    return "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/tessa-no-bus";
}

}  // namespace test_servers
