/*
 * Runs the automation client against a small server thread in the same process, listening on the
 * path the client itself looks up. Each test creates a Scratch first, which decides the temporary
 * folder and so where that socket lies. The reply function given to the server plays CATIA's part,
 * whether it answers, refuses or stays silent.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <thread>

#include "platform/catia_automation.h"
#include "platform/socket_path.h"
#include "testing/scratch.h"

using namespace platform::catia;
using testing_support::Scratch;

namespace {

// A one-connection server on the automation socket that answers every request line with
// reply(request).
class FakeCatia {
public:
    // Binding and listening happen before the thread starts, so a client can connect as soon as
    // the constructor returns, even if accept has not run yet.
    explicit FakeCatia(std::function<std::string(const std::string&)> reply) {
        listener_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const platform::SocketPath path(automationSocketPath());
        sockaddr_un address{};
        EXPECT_TRUE(path.address(address)) << automationSocketPath();
        EXPECT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        ::listen(listener_, 1);
        thread_ = std::thread([this, reply] {
            int fd = ::accept(listener_, nullptr, nullptr);
            if (fd < 0) return;
            std::string buffer;
            char chunk[256];
            ssize_t n;
            while ((n = ::read(fd, chunk, sizeof(chunk))) > 0) {
                buffer.append(chunk, static_cast<size_t>(n));
                size_t end;
                // A read may bring part of a line or several lines; whatever has no newline yet
                // stays in the buffer for the next read.
                while ((end = buffer.find('\n')) != std::string::npos) {
                    std::string answer = reply(buffer.substr(0, end));
                    buffer.erase(0, end + 1);
                    // The reply must bring its own newline, since the client reads up to one. An
                    // empty reply sends nothing, which leaves the client waiting.
                    if (!answer.empty()) ::write(fd, answer.data(), answer.size());
                }
            }
            ::close(fd);
        });
    }
    // The shutdown wakes an accept that still waits for a client. A thread already serving one
    // ends only when that client closes, so the Application must be declared after the server and
    // thus be destroyed before it.
    ~FakeCatia() {
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        thread_.join();
    }

private:
    int listener_;
    std::thread thread_;
};

}  // namespace

TEST(Automation, NoRunningCatia) {
    Scratch scratch;
    // Nothing listens in the fresh folder, so no connection can be made.
    EXPECT_THROW(Application::running(), AutomationError);
}

TEST(Automation, TypedCallsAndRequests) {
    Scratch scratch;
    std::vector<std::string> requests;
    FakeCatia catia([&](const std::string& request) -> std::string {
        // Recorded before the reply goes out, so a request is in the list by the time the client's
        // call returns.
        requests.push_back(request);
        if (request.find("Count") != std::string::npos) return "{\"value\":2}\n";
        if (request.find("Paper") != std::string::npos) return "{\"value\":297.4}\n";
        if (request.find("Item(2)") != std::string::npos) return "{\"value\":\"B.CATProduct\"}\n";
        return "{\"error\":\"no active document\"}\n";
    });
    Application catiaApp = Application::running();
    EXPECT_EQ(catiaApp.documentCount(), 2);
    EXPECT_EQ(catiaApp.documentName(2), "B.CATProduct");
    EXPECT_DOUBLE_EQ(catiaApp.activeSheetPaperHeight(), 297.4);
    try {
        catiaApp.activeDocumentName();
        FAIL() << "no error";
    } catch (const AutomationError& e) {
        EXPECT_STREQ(e.what(), "no active document");
    }
    // The server answers 2 to this path as well; the exchange succeeds and the kind check throws.
    EXPECT_THROW(catiaApp.getString("Documents.Count"), AutomationError);  // a number, no text
    EXPECT_EQ(requests.front(), "{\"get\":\"Documents.Count\"}");
    EXPECT_EQ(requests[1], "{\"get\":\"Documents.Item(2).Name\"}");
}

TEST(Automation, SilentOrBrokenPeer) {
    Scratch scratch;
    FakeCatia catia([](const std::string& request) -> std::string {
        if (request.find("Count") != std::string::npos) return "not json\n";
        return "";  // never answers
    });
    // The timeout counts for each call: the unreadable answer fails at once, and only the
    // unanswered second call waits out the 200 ms.
    Application catiaApp = Application::running(std::chrono::milliseconds(200));
    EXPECT_THROW(catiaApp.documentCount(), AutomationError);
    EXPECT_THROW(catiaApp.activeDocumentName(), AutomationError);
}
