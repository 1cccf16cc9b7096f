// HTTP GET against a small HTTP server on 127.0.0.1 started by the test: answers, error
// statuses, time-outs, cancelling, and completions delivered only on the main thread.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "Engine/Platform/Http.h"
#include "services_support.h"

using namespace Engine;
using namespace Engine::Platform;

namespace {

// Runs a real HTTP server inside the test process, so the client under test goes through actual
// sockets. An acceptor thread hands each connection to a worker, which reads one request, picks
// the answer by path and closes the connection. The tests start requests from the main thread,
// where completions stay queued until a drain, and the waiting loops that drain nothing rely on
// this to look at a finished but undelivered answer. Atomic counters tell the tests how far the
// server has got, so that a cancel strikes at a known moment.
class LoopbackServer {
public:
    LoopbackServer() {
        m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the kernel choose a free port, so parallel runs do not collide; getsockname
        // below reads back its number.
        addr.sin_port = 0;
        EXPECT_EQ(bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        EXPECT_EQ(listen(m_listen, 16), 0);
        socklen_t len = sizeof addr;
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        // The socket is listening by now, so a request made before the thread first polls waits in
        // the backlog instead of being refused. Starting the thread in the body also matters
        // because m_workers is declared after m_acceptor and must exist before Accept appends to
        // it.
        m_acceptor = std::thread([this] { Accept(); });
    }
    ~LoopbackServer() {
        // Must come before the joins, as the loops end only on this flag. The acceptor is joined
        // first because it may still be adding workers, and the listening socket is closed once
        // nobody polls it.
        m_stop = true;
        m_acceptor.join();
        for (auto& t : m_workers) t.join();
        close(m_listen);
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
    int requests() const { return m_requests; }
    int closedByClient() const { return m_closedByClient; }

private:
    void Accept() {
        while (!m_stop) {
            pollfd p{m_listen, POLLIN, 0};
            // The 20 ms limit bounds how long a stop goes unnoticed. A time-out (0) and an error
            // (-1) both lead back to the check of m_stop.
            if (poll(&p, 1, 20) <= 0) continue;
            const int fd = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            // One thread per connection keeps a waiting /slow or /hold from blocking the requests
            // beside it.
            if (fd >= 0) m_workers.emplace_back([this, fd] { Serve(fd); });
        }
    }

    void Serve(int fd) {
        std::string request;
        char buf[4096];
        // The blank line that ends the headers may be split over several reads, so the search runs
        // over everything received so far.
        while (request.find("\r\n\r\n") == std::string::npos) {
            pollfd p{fd, POLLIN, 0};
            if (m_stop || poll(&p, 1, 20) < 0) break;
            if (!(p.revents & POLLIN)) continue;
            const ssize_t n = recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            request.append(buf, static_cast<std::size_t>(n));
        }
        // Counted before the answer is chosen, so a test that sees the count rise knows its
        // request has arrived even if no answer ever follows.
        ++m_requests;
        // For "GET /ok HTTP/1.1" the second space is at index 7, so substr(4, 3) gives "/ok".
        std::string path =
            request.size() > 4 ? request.substr(4, request.find(' ', 4) - 4) : "";  // "GET /path?q HTTP/1.1"
        // Without a '?' find returns npos and the whole path stays.
        path = path.substr(0, path.find('?'));
        if (path == "/hold") {  // never answered: waits until the client closes the connection
            while (!m_stop) {
                pollfd p{fd, POLLIN, 0};
                // A recv result of 0 means the client closed its side and a negative one that the
                // connection broke; both count as hanging up.
                if (poll(&p, 1, 20) > 0 && recv(fd, buf, sizeof buf, 0) <= 0) {
                    ++m_closedByClient;
                    break;
                }
            }
            close(fd);
            return;
        }
        std::string status = "200 OK", body, extra;
        if (path == "/ok") {
            body = "hello";
        } else if (path == "/headers") {
            // Echoes the raw request, so the test can search it for the request line, query
            // included, and for its headers.
            body = request;
        } else if (path == "/big") {
            body.assign(2000, 'b');
        } else if (path == "/redirect") {
            status = "302 Found";
            extra = "Location: /ok\r\n";
        } else if (path == "/slow") {
            // Up to 60 x 10 ms = 600 ms, well beyond the 0.2 s time-out one test sets; the short
            // sleeps let a stop cut it off.
            for (int i = 0; i < 60 && !m_stop; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            body = "late";
        } else {
            status = "404 Not Found";
            body = "nope";
        }
        const std::string response = "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) +
                                     "\r\nConnection: close\r\n" + extra + "\r\n" + body;
        // A client that timed out has already closed its end. Without MSG_NOSIGNAL, writing to it
        // could raise SIGPIPE and end the whole test process.
        send(fd, response.data(), response.size(), MSG_NOSIGNAL);
        close(fd);
    }

    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_requests{0};
    std::atomic<int> m_closedByClient{0};
    std::thread m_acceptor;
    std::vector<std::thread> m_workers;  // acceptor thread only, joined after it
};

class HttpTest : public VermioTest::DataDirTest {
protected:
    // Starts a GET and drains the main-thread queue until its completion arrived.
    std::optional<HttpResponse> Fetch(const std::string& url, HttpOptions options = {}) {
        // Stays empty if no completion came, which callers can tell apart from a response that
        // carries an error.
        std::optional<HttpResponse> got;
        Http().Get(url, std::move(options), [&](const HttpResponse& r) { got = r; });
        EXPECT_TRUE(VermioTest::DrainUntil([&] { return got.has_value(); })) << url;
        return got;
    }
    LoopbackServer m_server;
};

TEST_F(HttpTest, AnAnswerArrivesOnTheMainThreadOnlyWhenTheQueueIsDrained) {
    const auto mainId = std::this_thread::get_id();
    std::optional<HttpResponse> got;
    std::thread::id calledOn;
    Http().Get(m_server.Url("/ok"), {}, [&](const HttpResponse& r) {
        got = r;
        calledOn = std::this_thread::get_id();
    });
    // Without draining, the answer waits in the queue however long the transfer takes.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (MainThread::Pending() == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_FALSE(got.has_value());
    // A request counts as in flight until its callback has been delivered, not just until the
    // transfer ends.
    EXPECT_EQ(Http().InFlight(), 1u);
    MainThread::Drain();
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(calledOn, mainId);
    EXPECT_TRUE(got->ok());
    EXPECT_EQ(got->statusCode, 200);
    EXPECT_EQ(got->Text(), "hello");
    EXPECT_EQ(Http().InFlight(), 0u);
}

TEST_F(HttpTest, ErrorStatusesCarryTheStatusAndAnErrorText) {
    const auto r = Fetch(m_server.Url("/missing"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->statusCode, 404);
    ASSERT_TRUE(r->error);
    EXPECT_NE(r->error->find("404"), std::string::npos) << *r->error;
    EXPECT_EQ(r->Text(), "nope");  // the body is there for callers who want it
}

TEST_F(HttpTest, RequestHeadersAreSentAndRedirectsFollowed) {
    HttpOptions options;
    options.headers = {{"Content-Type", "application/json"}};
    const auto echo = Fetch(m_server.Url("/headers?c=account&a=login"), options);
    ASSERT_TRUE(echo && echo->ok());
    EXPECT_NE(echo->Text().find("GET /headers?c=account&a=login HTTP/1.1"), std::string::npos);
    EXPECT_NE(echo->Text().find("Content-Type: application/json"), std::string::npos);
    const auto moved = Fetch(m_server.Url("/redirect"));
    ASSERT_TRUE(moved && moved->ok());
    EXPECT_EQ(moved->Text(), "hello");
}

TEST_F(HttpTest, TransportFailuresReachTheCallback) {
    struct Case {
        const char* name;
        std::string url;
        HttpOptions options;
    };
    HttpOptions quick;
    quick.timeoutSeconds = 0.2;
    HttpOptions small;
    // Half of the 2000 bytes that /big sends.
    small.maxBodyBytes = 1000;
    // A port that was just free: nothing listens there.
    const int closed = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    bind(closed, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    getsockname(closed, reinterpret_cast<sockaddr*>(&addr), &len);
    const std::string refused = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/";
    close(closed);
    const Case cases[] = {
        {"time-out", m_server.Url("/slow"), quick},
        {"answer too large", m_server.Url("/big"), small},
        {"connection refused", refused, {}},
        {"not http", "file:///etc/passwd", {}},
        {"malformed", "http://", {}},
    };
    // The last two rows name no HTTP server at all, yet their failure must also come through the
    // callback, because Fetch waits for it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = Fetch(c.url, c.options);
        ASSERT_TRUE(r);
        EXPECT_TRUE(r->error.has_value());
        EXPECT_FALSE(r->ok());
    }
}

TEST_F(HttpTest, SeveralRequestsRunAtOnceAndAnswerInCompletionOrder) {
    std::vector<std::string> order;
    // Started first but answered about 600 ms later, so the expected order can only come from
    // completion, not from the order of the calls.
    Http().Get(m_server.Url("/slow"), {}, [&](const HttpResponse& r) { order.push_back(r.Text()); });
    Http().Get(m_server.Url("/ok"), {}, [&](const HttpResponse& r) { order.push_back(r.Text()); });
    ASSERT_TRUE(VermioTest::DrainUntil([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<std::string>{"hello", "late"}));
}

// Waits (draining nothing) until done() holds; the limit only catches a hang.
bool WaitFor(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

TEST_F(HttpTest, ACancelledTransferIsStoppedAndNeverDelivered) {
    bool called = false;
    const HttpRequestId id = Http().Get(m_server.Url("/hold"), {}, [&](const HttpResponse&) { called = true; });
    EXPECT_NE(id, 0u);
    // Cancelling only after the server has the request makes sure that a running transfer is
    // stopped, not one that has yet to connect.
    ASSERT_TRUE(WaitFor([&] { return m_server.requests() == 1; }));
    Http().Cancel(id);
    EXPECT_EQ(Http().InFlight(), 0u);
    // The client hangs up without an answer, so there is nothing it could ever deliver.
    ASSERT_TRUE(WaitFor([&] { return m_server.closedByClient() == 1; }));
    MainThread::Drain();
    EXPECT_FALSE(called);
}

TEST_F(HttpTest, AnAnswerAlreadyQueuedIsDroppedWhenCancelled) {
    bool called = false;
    const HttpRequestId id = Http().Get(m_server.Url("/ok"), {}, [&](const HttpResponse&) { called = true; });
    ASSERT_TRUE(WaitFor([] { return MainThread::Pending() > 0; }));  // the answer waits in the queue
    Http().Cancel(id);
    // The completion was queued before the cancel, so this drain is where a stale callback would
    // show.
    MainThread::Drain();
    EXPECT_FALSE(called);
    EXPECT_EQ(Http().InFlight(), 0u);
}

TEST_F(HttpTest, EndingTheClientDropsCompletionsStillQueued) {
    bool called = false;
    Http().Get(m_server.Url("/ok"), {}, [&](const HttpResponse&) { called = true; });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (MainThread::Pending() == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ResetServices();  // the client ends with its answer waiting in the queue
    MainThread::Drain();
    EXPECT_FALSE(called);
}

}  // namespace
