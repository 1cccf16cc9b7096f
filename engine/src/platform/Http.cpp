/*
 * Runs HTTP GET requests on one worker thread with curl's multi interface and hands each result to
 * the main thread. Get records an id as live and queues a job; the worker starts it, drives all
 * transfers together and posts the response. The live set decides everything: a request whose id
 * has been removed is dropped before it starts, stopped while it runs, or ignored when its
 * completion arrives. Jobs, ids and the stop flag are shared under one mutex.
 */
#include <curl/curl.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "Engine/Log.h"
#include "Engine/MainThread.h"
#include "Engine/Paths.h"
#include "platform/Desktop.h"

namespace Engine::Platform {
namespace {

struct Job {
    HttpRequestId id = 0;
    std::string url;
    HttpOptions options;
    HttpDone done;
};

// Shared by the client, its worker and the completions waiting on the main thread, so a
// completion that runs after the client ended finds it ended and does nothing.
struct State {
    std::mutex mutex;
    std::deque<Job> pending;
    std::set<HttpRequestId> live;  // started, not yet delivered or cancelled
    bool stop = false;
    // Created and released by CurlHttp and driven by the worker. Other threads only call
    // curl_multi_wakeup on it while the worker runs.
    CURLM* multi = nullptr;
};

// Curl keeps pointers to this object and its error buffer, so it must not move while the transfer
// exists; it is therefore held by unique_ptr.
struct Transfer {
    Job job;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::vector<std::uint8_t> body;
    std::string statusLine;
    bool tooLarge = false;
    char error[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        // The handle goes first because it still refers to the header list.
        if (easy) curl_easy_cleanup(easy);
        if (headers) curl_slist_free_all(headers);
    }
};

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    // The check comes before the copy, so body never exceeds the limit: with a limit of 1000 and
    // 900 bytes held, a block of 200 is refused whole.
    if (t->body.size() + n > t->job.options.maxBodyBytes) {
        t->tooLarge = true;
        return 0;  // aborts the transfer
    }
    t->body.insert(t->body.end(), data, data + n);
    return n;
}

std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    std::string_view line(data, n);
    if (line.starts_with("HTTP/")) {  // a new response (after a redirect) replaces the last
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' '))
            line.remove_suffix(1);
        t->statusLine.assign(line);
    }
    // Curl treats any other return value as a failure, so the full length is reported for ignored
    // headers too.
    return n;
}

std::unique_ptr<Transfer> Begin(Job job) {
    auto t = std::make_unique<Transfer>();
    t->job = std::move(job);
    t->easy = curl_easy_init();
    // Returned without a handle; Work checks for this and reports the failure.
    if (!t->easy) return t;
    const HttpOptions& o = t->job.options;
    CURL* e = t->easy;
    curl_easy_setopt(e, CURLOPT_URL, t->job.url.c_str());
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    // Keeps curl from using signals for timeouts, which would not suit a program with several
    // threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are limited separately, so a server cannot send the request on to another scheme
    // such as file.
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
    // Curl takes milliseconds: 5 seconds becomes 5000.
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(o.connectTimeoutSeconds * 1000));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(o.timeoutSeconds * 1000));
    curl_easy_setopt(e, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    const std::string agent = "Vermio/" + Paths::AppVersion();
    curl_easy_setopt(e, CURLOPT_USERAGENT, agent.c_str());  // copied by curl
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->error);
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
    // curl_slist_append copies the text, so the temporary string may go at once.
    for (const auto& [name, value] : o.headers)
        t->headers = curl_slist_append(t->headers, (name + ": " + value).c_str());
    if (t->headers) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
    return t;
}

HttpResponse Finish(Transfer& t, CURLcode code) {
    HttpResponse r;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &r.statusCode);
    r.body = std::move(t.body);
    // Tested first because the abort in OnBody also makes curl report a write error, which would
    // hide the real cause.
    if (t.tooLarge) r.error = "the answer is larger than " + std::to_string(t.job.options.maxBodyBytes) + " bytes";
    else if (code != CURLE_OK) r.error = t.error[0] ? std::string(t.error) : std::string(curl_easy_strerror(code));
    else if (r.statusCode >= 400)
        r.error = t.statusLine.empty() ? "HTTP " + std::to_string(r.statusCode) : t.statusLine;
    return r;
}

void Deliver(const std::shared_ptr<State>& state, Job& job, HttpResponse response) {
    // The lambda holds its own reference to the state, so it can still run after the client is
    // gone.
    MainThread::Post([state, id = job.id, done = std::move(job.done), response = std::move(response)] {
        {
            std::lock_guard lock(state->mutex);
            // Erasing and testing in one step under the lock means that a completion and a Cancel
            // cannot both win.
            if (state->live.erase(id) == 0) return;  // cancelled, or the client ended
        }
        // Called after the lock is released, so the callback may itself call Get or Cancel without
        // deadlock.
        if (done) done(response);
    });
}

void Work(std::shared_ptr<State> state) {
    std::map<CURL*, std::unique_ptr<Transfer>> active;
    for (;;) {
        std::deque<Job> fresh;
        {
            std::lock_guard lock(state->mutex);
            if (state->stop) break;
            fresh.swap(state->pending);
            // Drops jobs cancelled before they were started.
            std::erase_if(fresh, [&](const Job& j) { return state->live.count(j.id) == 0; });
            // Transfers cancelled meanwhile stop now.
            for (auto it = active.begin(); it != active.end();) {
                if (state->live.count(it->second->job.id) == 0) {
                    // The handle must leave the multi handle before erase destroys the Transfer
                    // and cleans it up.
                    curl_multi_remove_handle(state->multi, it->first);
                    it = active.erase(it);
                } else {
                    ++it;
                }
            }
        }
        for (Job& job : fresh) {
            auto t = Begin(std::move(job));
            if (!t->easy || curl_multi_add_handle(state->multi, t->easy) != CURLM_OK) {
                HttpResponse r;
                r.error = "cannot start the request";
                // A failed start takes the same route as a normal response, so the caller's
                // callback still runs on the main thread.
                Deliver(state, t->job, std::move(r));
                continue;
            }
            active.emplace(t->easy, std::move(t));
        }
        int running = 0;
        curl_multi_perform(state->multi, &running);
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(state->multi, &queued)) {
            if (msg->msg != CURLMSG_DONE) continue;
            auto it = active.find(msg->easy_handle);
            if (it == active.end()) continue;
            // Copied now because removing the handle invalidates msg.
            const CURLcode code = msg->data.result;
            curl_multi_remove_handle(state->multi, it->first);
            HttpResponse r = Finish(*it->second, code);
            Deliver(state, it->second->job, std::move(r));
            active.erase(it);
        }
        // Sleeps until there is network activity, a wakeup from Get, Cancel or the destructor, or
        // 500 ms have passed.
        curl_multi_poll(state->multi, nullptr, 0, 500, nullptr);
    }
    // The transfers are destroyed when the function returns, so their handles are detached first.
    for (auto& [easy, t] : active) curl_multi_remove_handle(state->multi, easy);
}

class CurlHttp final : public IHttpClient {
public:
    CurlHttp() : m_state(std::make_shared<State>()) {
        static std::once_flag once;
        // Global set-up happens once per process, however many clients are created.
        std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        m_state->multi = curl_multi_init();
    }

    ~CurlHttp() override {
        {
            std::lock_guard lock(m_state->mutex);
            m_state->stop = true;
            m_state->live.clear();  // completions already posted find nothing to deliver
            m_state->pending.clear();
        }
        // Ends the worker's poll early, so the join need not wait out its timeout.
        if (m_state->multi) curl_multi_wakeup(m_state->multi);
        if (m_worker.joinable()) m_worker.join();
        // Only after the join, since the worker uses the multi handle until it ends.
        if (m_state->multi) curl_multi_cleanup(m_state->multi);
        m_state->multi = nullptr;
    }

    HttpRequestId Get(std::string url, HttpOptions options, HttpDone done) override {
        if (!m_state->multi) {
            Log::Error("Http: the transfer engine did not start");
            return 0;
        }
        // Ids start at 1, which leaves 0 to mean that no request was started. m_next and m_worker
        // are not covered by the mutex, so Get must not be called from two threads at once.
        const HttpRequestId id = ++m_next;
        {
            std::lock_guard lock(m_state->mutex);
            // Both insertions share one lock: a worker that saw the job without its live id would
            // drop it as cancelled.
            m_state->live.insert(id);
            m_state->pending.push_back(Job{id, std::move(url), std::move(options), std::move(done)});
        }
        // The thread starts with the first request, so an unused client costs none.
        if (!m_worker.joinable()) m_worker = std::thread(Work, m_state);
        curl_multi_wakeup(m_state->multi);
        return id;
    }

    void Cancel(HttpRequestId id) override {
        {
            std::lock_guard lock(m_state->mutex);
            // An unknown or already delivered id changes nothing. For a live one the callback will
            // not run.
            m_state->live.erase(id);
        }
        if (m_state->multi) curl_multi_wakeup(m_state->multi);
    }

    std::size_t InFlight() const override {
        std::lock_guard lock(m_state->mutex);
        // A finished request still counts until its completion has run on the main thread.
        return m_state->live.size();
    }

private:
    std::shared_ptr<State> m_state;
    std::thread m_worker;
    HttpRequestId m_next = 0;
};

}  // namespace

std::unique_ptr<IHttpClient> CreateCurlHttp() { return std::make_unique<CurlHttp>(); }

}  // namespace Engine::Platform
