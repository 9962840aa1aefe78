// The cases themselves: one table for both backends. A case the browser cannot do names its reason, and the
// page reports it as skipped with that reason.
#include "http_cases.h"

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/core/director.h"
#include "engine/services/http.h"

namespace http_suite {

using eng::HttpClient;
using eng::HttpRequest;
using eng::HttpResponse;

// Runs the HTTP client through named cases, each written as a list of stages that are polled
// rather than waited on, so the caller keeps control between ticks. A case's build function lays
// its stages through Script. Run::tick then polls the current stage, moves on while stages are
// over, and steps the director by one frame if the stage it stops at asks for frames. Stages hand
// data to one another through shared pointers captured by value, and their checks write into the
// result that Run owns.
struct Stage {
    std::string label;
    bool frames = true;          // frames run while it waits; else time passes with no frame
    std::function<bool()> poll;  // true once the stage is over
};

namespace {

constexpr size_t kCap = 10000;  // the server's replies are sized around this cap
// The limit is real time for the whole case, not for one stage, and is looked at between polls. A
// stage that blocks inside its poll is not interrupted by it, so a wait within a stage needs a
// bound of its own.
constexpr auto kCaseLimit = std::chrono::seconds(60);

// What one request's completion brought, shared by the stages that send and check it.
struct Reply {
    // A count and not a flag, so that a completion called twice shows up in the checks.
    int calls = 0;
    HttpResponse response;
    std::thread::id calledOn;
    bool arrived() const { return calls > 0; }
    std::string text() const { return std::string(response.body.begin(), response.body.end()); }
};
using ReplyPtr = std::shared_ptr<Reply>;

// The completion holds its own share of the Reply, so a late call still writes to live memory even
// if the stages that made it are gone.
HttpRequest requestFor(const std::string& url, const ReplyPtr& into, long timeoutSeconds = 10) {
    HttpRequest request;
    request.url = url;
    request.tag = "suite";
    request.timeoutSeconds = timeoutSeconds;
    request.maxBodyBytes = kCap;
    request.onComplete = [into](const HttpResponse& r) {
        ++into->calls;
        into->response = r;
        into->calledOn = std::this_thread::get_id();
    };
    return request;
}

void send(const std::string& url, const ReplyPtr& into, long timeoutSeconds = 10) {
    HttpClient::getInstance()->send(requestFor(url, into, timeoutSeconds));
}

// A request stops counting once its reply is handed to the frame thread, before its completion is
// called. Cases use this to tell "handed over" from "delivered": pending() can be 0 while
// arrived() is still false.
size_t pending() { return HttpClient::getInstance()->pendingRequests(); }

// Records a failed check in the case's result; the case runs on to its end.
class Expect {
public:
    // Copies of an Expect point at the same Result, so stages can capture one by value and still
    // report to one place. The Result must outlive those stages.
    explicit Expect(Result* result) : result_(result) {}
    void operator()(bool ok, const std::string& what) const {
        if (ok) return;
        result_->outcome = Result::Outcome::failed;
        // Failures are joined in order, so two of them read "first; second".
        result_->detail += (result_->detail.empty() ? "" : "; ") + what;
    }

private:
    Result* result_;
};

// What a case is written with: stages that act, wait with frames, or wait without.
class Script {
public:
    // A Script lives only while the case is being built, but the stages it adds run later. Stage
    // functions must therefore copy what they need, such as url() and expect(), and must not
    // capture the Script itself.
    Script(std::string server, std::vector<Stage>& stages, Result& result)
        : server_(std::move(server)), stages_(stages), expect_(&result) {}

    std::string url(const std::string& path) const { return server_ + path; }
    const Expect& expect() const { return expect_; }

    // The function runs inside the poll and the stage is over at once, so acts in a row all run in
    // the same tick with no frame between them.
    void act(std::string label, std::function<void()> fn) {
        stages_.push_back({std::move(label), false, [fn = std::move(fn)] {
                               fn();
                               return true;
                           }});
    }
    // The condition is polled before each frame, so if it already holds no frame is run.
    void framesUntil(std::string label, std::function<bool()> done) {
        stages_.push_back({std::move(label), true, std::move(done)});
    }
    // Transfers move and their ends are handed over, but no frame runs, so nothing may be delivered.
    void quietUntil(std::string label, std::function<bool()> done) {
        stages_.push_back({std::move(label), false, std::move(done)});
    }
    // Each poll that returns false is followed by one frame. With n = 3 the polls see 3, 2 and 1
    // and return false, then see 0 and end the stage, so exactly three frames run.
    void frames(int n) {
        stages_.push_back({std::to_string(n) + " frames", true, [left = n]() mutable {
                               if (left == 0) return true;
                               --left;
                               return false;
                           }});
    }
    // The end is fixed at the first poll and not here, because the stages are laid before the case
    // starts and earlier ones take time of their own. It uses the real clock, since the director's
    // clock stands still without frames.
    void quietFor(double seconds) {
        std::optional<std::chrono::steady_clock::time_point> until;
        stages_.push_back({"a quiet pause", false, [until, seconds]() mutable {
                               const auto now = std::chrono::steady_clock::now();
                               if (!until) {
                                   until = now + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                     std::chrono::duration<double>(seconds));
                               }
                               return now >= *until;
                           }});
    }
    // Sends a GET and runs frames until its completion arrives.
    void get(const std::string& path, const ReplyPtr& into, long timeoutSeconds = 10) {
        act("send " + path, [u = url(path), into, timeoutSeconds] { send(u, into, timeoutSeconds); });
        framesUntil("the reply of " + path, [into] { return into->arrived(); });
    }

private:
    std::string server_;
    std::vector<Stage>& stages_;
    Expect expect_;
};

// The build function only lays stages; the case's work belongs inside them, where Run can poll it,
// time it and collect its failures.
struct CaseDef {
    std::string name;
    const char* browserSkip;  // why a page cannot do this case, or null
    std::function<void(Script&)> build;
};

// How one reply is judged; transport failures (a redirect that fails, a cut reply, no reply) carry status 0 on
// both backends, since the page is never shown the reply in between.
struct ReplyRow {
    const char* name;
    const char* path;
    bool succeeded;
    long status;
    size_t bodyBytes;
    const char* errorHas;  // part of the error text, "" for any text (or none on success)
    const char* browserSkip;
};

// The chain rows put the redirect limit at three: "/chain/3" succeeds and "/chain/4" fails. The
// cap is inclusive, so 10000 bytes pass. A body over it is dropped whole (0 bytes) but the status
// is kept, whether or not the length was announced. An error status under the cap keeps its body,
// as the 8 bytes of "/missing" show.
const ReplyRow kReplies[] = {
    {"Good", "/ok", true, 200, 5, "", nullptr},
    {"NotFound", "/missing", false, 404, 8, "HTTP status 404", nullptr},
    {"ServerFault", "/broken", false, 500, 12, "HTTP status 500", nullptr},
    {"NotFoundOverTheCap", "/missing-big", false, 404, 0, "body over 10000 bytes", nullptr},
    {"AtTheCap", "/at-cap", true, 200, kCap, "", nullptr},
    {"OverTheCapAnnounced", "/over-cap", false, 200, 0, "body over 10000 bytes", nullptr},
    {"AtTheCapChunked", "/at-cap-chunked", true, 200, kCap, "", nullptr},
    {"OverTheCapChunked", "/over-cap-chunked", false, 200, 0, "body over 10000 bytes", nullptr},
    {"Redirected", "/redirect", true, 200, 5, "", nullptr},
    {"ThreeRedirects", "/chain/3", true, 200, 5, "", nullptr},
    {"FourRedirects", "/chain/4", false, 0, 0, "",
     "the page's XMLHttpRequest follows up to 20 redirects itself "
     "and tells neither how many it followed nor where they led"},
    {"RedirectLoop", "/loop", false, 0, 0, "", nullptr},
    {"RedirectToAFile", "/to-file", false, 0, 0, "", nullptr},
    {"ClosedBeforeTheBodyEnds", "/short", false, 0, 0, "", nullptr},
    {"ClosedWithoutAReply", "/empty", false, 0, 0, "", nullptr},
};

CaseDef replyCase(const ReplyRow& row) {
    return {std::string("Reply") + row.name, row.browserSkip, [row](Script& s) {
                auto got = std::make_shared<Reply>();
                s.get(row.path, got);
                s.act("judge", [row, got, expect = s.expect()] {
                    const HttpResponse& r = got->response;
                    // The whole outcome goes into most of the messages, so a failed row can be
                    // understood without running it again.
                    const std::string said = " (error \"" + r.error + "\", status " + std::to_string(r.statusCode) +
                                             ", " + std::to_string(r.body.size()) + " bytes)";
                    expect(got->calls == 1, "completion called " + std::to_string(got->calls) + " times");
                    expect(r.succeeded == row.succeeded, row.succeeded ? "failed" + said : "succeeded" + said);
                    expect(r.statusCode == row.status, "status is not " + std::to_string(row.status) + said);
                    expect(r.body.size() == row.bodyBytes,
                           "body is not " + std::to_string(row.bodyBytes) + " bytes" + said);
                    expect(r.error.empty() == row.succeeded, "error text does not match the outcome" + said);
                    // An empty errorHas matches whatever the text is, since find("") returns 0.
                    expect(r.error.find(row.errorHas) != std::string::npos,
                           std::string("error does not say \"") + row.errorHas + "\"" + said);
                });
            }};
}

// The completion is called from no send and no pause: only a frame step delivers it, on the frame thread.
void deliveredOnTheFrameStep(Script& s) {
    auto got = std::make_shared<Reply>();
    auto seen = std::make_shared<std::vector<std::string>>();
    // The build function runs on the thread that constructs the Run, so ticks must come from that
    // same thread for the check below to mean anything.
    const std::thread::id frameThread = std::this_thread::get_id();
    const std::string url = s.url("/ok");
    s.act("send", [=, expect = s.expect()] {
        HttpClient::getInstance()->setObserver([seen](const std::string& u) { seen->push_back(u); });
        HttpRequest request = requestFor(url, got);
        request.tag = "greeting";
        HttpClient::getInstance()->send(std::move(request));
        expect(!got->arrived(), "called from inside send");
        // This is checked straight after send returns, so the observer has to be told during the
        // call and not when the transfer starts later.
        expect(*seen == std::vector<std::string>{url}, "the observer was not told the address");
    });
    s.quietUntil("the reply handed to the frame thread", [] { return pending() == 0; });
    // The reply is already waiting, and the pause gives a stray delivery real time in which to
    // happen.
    s.quietFor(0.2);
    s.act("check nothing came between frames",
          [got, expect = s.expect()] { expect(!got->arrived(), "delivered with no frame run"); });
    // One frame has to be enough: a reply handed over before a frame starts may not wait for the
    // one after it.
    s.frames(1);
    s.act("check the frame delivered it", [=, expect = s.expect()] {
        expect(got->calls == 1, "one frame made " + std::to_string(got->calls) + " calls");
        expect(got->calledOn == frameThread, "called off the frame thread");
        const HttpResponse& r = got->response;
        expect(r.succeeded && r.statusCode == 200 && got->text() == "hello", "the reply is not the good one");
        expect(r.tag == "greeting", "the tag did not come back");
        expect(r.url == url, "the address did not come back");
    });
}

// A completion whose owner went while it waited to be delivered is dropped; a living owner's is called.
void ownerGoneBeforeDelivery(Script& s) {
    for (bool destroy : {false, true}) {
        // The outer pointer is shared by the stages and the inner one is the owner itself. A later
        // stage can thus reset the inner one and destroy the owner while the lambdas keep the
        // outer one alive.
        auto owner = std::make_shared<std::shared_ptr<int>>(std::make_shared<int>(1));
        auto got = std::make_shared<Reply>();
        s.act("send", [url = s.url("/ok"), owner, got] {
            HttpRequest request = requestFor(url, got);
            // The owner is destroyed below by dropping the case's single reference to it, so the
            // request must not keep it alive.
            request.owner = *owner;
            request.hasOwner = true;
            HttpClient::getInstance()->send(std::move(request));
        });
        // The owner goes after the reply was handed over, so the client has to look at the owner
        // when it delivers and not only when the transfer ends.
        s.quietUntil("the reply handed to the frame thread", [] { return pending() == 0; });
        s.act(destroy ? "the owner goes" : "the owner stays", [owner, destroy] {
            if (destroy) owner->reset();
        });
        s.frames(3);
        s.act("check", [got, destroy, expect = s.expect()] {
            // The two must differ: a destroyed owner (true) needs no arrival (false), and a living
            // one (false) needs an arrival (true).
            expect(got->arrived() != destroy, destroy ? "called for a destroyed owner" : "a living owner not called");
        });
    }
}

// The prepare step may fill the first two fields on another thread. The checks read them after the
// reply has arrived, when that step is over.
struct Prepared {
    int prepares = 0;
    std::thread::id preparedOn;
    ReplyPtr reply = std::make_shared<Reply>();
};

void sendPrepared(const std::string& url, const std::shared_ptr<Prepared>& p) {
    HttpRequest request = requestFor(url, p->reply);
    request.prepare = [p](HttpResponse& r) {
        ++p->prepares;
        p->preparedOn = std::this_thread::get_id();
        // The result travels without its type, so whoever reads it must cast back to exactly
        // std::string, as the check in the next case does.
        r.prepared = std::make_shared<std::string>(r.body.begin(), r.body.end());
    };
    HttpClient::getInstance()->send(std::move(request));
}

// The prepare step's result reaches the completion; a failed reply is not prepared.
void preparedBodyReachesTheCompletion(Script& s) {
    auto ok = std::make_shared<Prepared>();
    auto missing = std::make_shared<Prepared>();
    s.act("send", [=, okUrl = s.url("/ok"), missingUrl = s.url("/missing")] {
        sendPrepared(okUrl, ok);
        sendPrepared(missingUrl, missing);
    });
    // Both replies are awaited, because a count of zero for the failed one proves nothing until
    // that reply has been delivered.
    s.framesUntil("both replies", [=] { return ok->reply->arrived() && missing->reply->arrived(); });
    s.act("check", [=, expect = s.expect()] {
        expect(ok->prepares == 1, "the good reply was prepared " + std::to_string(ok->prepares) + " times");
        const auto& made = ok->reply->response.prepared;
        expect(made && *std::static_pointer_cast<std::string>(made) == "hello",
               "the prepared body did not reach the completion");
        expect(missing->prepares == 0, "a failed reply was prepared");
    });
}

// Slow work on a body (decoding a picture) must not hold a frame.
void prepareRunsOffTheFrameThread(Script& s) {
    auto ok = std::make_shared<Prepared>();
    const std::thread::id frameThread = std::this_thread::get_id();
    s.act("send", [=, url = s.url("/ok")] { sendPrepared(url, ok); });
    s.framesUntil("the reply", [=] { return ok->reply->arrived(); });
    s.act("check", [=, expect = s.expect()] {
        expect(ok->prepares == 1 && ok->preparedOn != frameThread, "prepared on the frame thread");
    });
}

// A prepare step that never ends (a hostile picture's decode) holds up neither another reply nor a shutdown,
// which leaves it behind; its reply is never delivered.
void stuckPrepareHoldsUpNothing(Script& s) {
    // The mutex guards the open flag, which the waiting step reads under the same lock, so a
    // release between its test and its sleep cannot be lost. The entered flag is atomic because
    // the frame thread polls it without the lock.
    struct Gate {
        std::mutex mutex;
        std::condition_variable opened;
        bool open = false;
        std::atomic<bool> entered{false};
        void release() {
            std::lock_guard lock(mutex);
            open = true;
            opened.notify_all();
        }
    };
    // The stuck step shares the gate, because it may still be leaving its wait after the case and
    // its stages have gone.
    auto gate = std::make_shared<Gate>();
    auto stuck = std::make_shared<Reply>();
    auto plain = std::make_shared<Reply>();
    s.act("send a stuck one", [=, url = s.url("/ok")] {
        HttpRequest request = requestFor(url, stuck);
        request.prepare = [gate](HttpResponse&) {
            gate->entered = true;
            std::unique_lock lock(gate->mutex);
            // The condition is tested around the wait, so a spurious wake-up does not end the step
            // and a gate opened early lets it straight through.
            gate->opened.wait(lock, [&] { return gate->open; });
        };
        HttpClient::getInstance()->send(std::move(request));
    });
    // The plain request is sent only once the step is known to be blocked; sent sooner, it might
    // finish first and prove nothing.
    s.quietUntil("its step under way", [gate] { return gate->entered.load(); });
    s.act("send a plain one", [=, url = s.url("/ok")] { send(url, plain); });
    s.framesUntil("the plain reply", [plain] { return plain->arrived(); });
    s.act("shut down", [=, expect = s.expect()] {
        expect(plain->response.succeeded, "the plain reply failed: " + plain->response.error);
        // Shutdown runs on a helper thread so that the wait for it can be bounded at five seconds;
        // called directly, a hang would freeze the tick and the case limit would never be looked
        // at. The gate must be released before this future is destroyed, since the destructor of a
        // future from std::async waits for its task.
        auto done = std::async(std::launch::async, [] { HttpClient::getInstance()->shutdown(); });
        const bool returned = done.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
        expect(returned, "shutdown waited for the stuck step");
        gate->release();  // lets the step end (and an unreturned shutdown with it)
        done.wait();
        expect(pending() == 0, "requests still pending after shutdown");
    });
    // The step has been let go by now, so these frames would deliver its reply if the client had
    // kept it.
    s.frames(3);
    s.act("check", [=, expect = s.expect()] { expect(!stuck->arrived(), "the abandoned step's reply was delivered"); });
}

// Each refusal is delivered like any end, and no request reaches the server.
void otherSchemesRefusedOffTheNetwork(Script& s) {
    const std::string host = s.url("");  // http://127.0.0.1:PORT
    // Cuts off the scheme and its "://" to leave host and port, from which the malformed addresses
    // below are put together.
    const std::string hostPort = host.substr(host.find("://") + 3);
    // The list covers other schemes, a missing scheme, an empty address or host, a NUL inside the
    // path (the length 5 keeps it in the string), a port above 65535 or with letters in it, a
    // space in the host and a single slash. Many of them name the real test server, so a parser
    // that was too lenient would reach it and change the count.
    const std::vector<std::string> urls = {
        "file:///etc/hostname",
        "ftp://" + hostPort + "/ok",
        "gopher://" + hostPort + "/",
        hostPort + "/ok",
        "garbage",
        "",
        "http://",
        host + std::string("/ok\0x", 5),
        "http://127.0.0.1:99999/ok",
        "http://127.0.0.1:12ab/ok",
        "http://exa mple/ok",
        "http:/" + hostPort + "/ok",
        "http://:" + hostPort.substr(hostPort.find(':') + 1) + "/ok",
    };
    auto before = std::make_shared<Reply>();
    auto after = std::make_shared<Reply>();
    auto replies = std::make_shared<std::vector<ReplyPtr>>();
    // The two counts are compared as text and must be equal, so the server may not include the
    // count requests themselves.
    s.get("/count", before);
    s.act("send the refused", [=] {
        for (const std::string& url : urls) {
            replies->push_back(std::make_shared<Reply>());
            send(url, replies->back());
        }
    });
    s.framesUntil("every refusal", [replies] {
        for (const ReplyPtr& r : *replies) {
            if (!r->arrived()) return false;
        }
        return true;
    });
    s.get("/count", after);
    s.act("check", [=, expect = s.expect()] {
        for (size_t i = 0; i < urls.size(); ++i) {
            const HttpResponse& r = (*replies)[i]->response;
            expect(!r.succeeded && r.statusCode == 0 && r.error.find("refused") != std::string::npos,
                   "\"" + urls[i] + "\" was not refused: " + r.error);
        }
        expect(before->text() == after->text(),
               "the server was reached: " + before->text() + " requests before, " + after->text() + " after");
        expect(pending() == 0, "a refusal is still pending");
    });
}

// A gate's refusal is delivered and reaches no server; the observer is still told.
void gateRefusesOffTheNetwork(Script& s) {
    auto before = std::make_shared<Reply>();
    auto after = std::make_shared<Reply>();
    auto gated = std::make_shared<Reply>();
    auto seen = std::make_shared<std::vector<std::string>>();
    s.get("/count", before);
    s.act("close the gate", [seen] {
        // This gate refuses all addresses, the count's included, so the first count has to be
        // finished before it closes and the second may start only after it is open again.
        HttpClient::getInstance()->setGate([](const std::string&) { return false; });
        HttpClient::getInstance()->setObserver([seen](const std::string& u) { seen->push_back(u); });
    });
    s.get("/ok", gated);
    s.act("open the gate", [] { HttpClient::getInstance()->setGate(nullptr); });
    s.get("/count", after);
    s.act("check", [=, url = s.url("/ok"), expect = s.expect()] {
        expect(!gated->response.succeeded && gated->response.error.find("refused") != std::string::npos,
               "the gate let it through: " + gated->response.error);
        expect(before->text() == after->text(), "the server was reached past the gate");
        // The observer was set after the first count, so the first address it hears must be the
        // gated one. The later count may follow it in the list.
        expect(!seen->empty() && seen->front() == url, "the observer was not told of the gated address");
    });
}

// One request's slow server holds up no other; a short time-out ends its own request, and no other.
void slowReplyHoldsUpNoneAndTimesOutAlone(Script& s) {
    auto slow = std::make_shared<Reply>();
    auto fast = std::make_shared<Reply>();
    auto brief = std::make_shared<Reply>();
    auto sentAt = std::make_shared<std::chrono::steady_clock::time_point>();
    auto tookSeconds = std::make_shared<double>(0);
    s.act("send a hanging and a quick one", [=, hang = s.url("/hang"), ok = s.url("/ok")] {
        send(hang, slow, 600);  // far beyond the case, so a loaded machine cannot make it end first
        send(ok, fast);
    });
    s.framesUntil("the quick reply", [fast] { return fast->arrived(); });
    s.act("send one with a one-second time-out", [=, hang = s.url("/hang"), expect = s.expect()] {
        expect(fast->response.succeeded, "the quick one failed: " + fast->response.error);
        // The quick request was sent second, so its arrival while the first still hangs shows that
        // requests do not queue behind one another.
        expect(!slow->arrived(), "the hanging one ended first");
        *sentAt = std::chrono::steady_clock::now();
        send(hang, brief, 1);
    });
    s.framesUntil("the time-out", [=] {
        // Zero stands for "not measured yet". The time is taken in the poll that first sees the
        // reply, so later stages do not add to it.
        if (brief->arrived() && *tookSeconds == 0) {
            *tookSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - *sentAt).count();
        }
        return brief->arrived();
    });
    s.act("check", [=, expect = s.expect()] {
        const HttpResponse& r = brief->response;
        expect(!r.succeeded && r.statusCode == 0, "the hanging reply did not fail with no status");
        expect(r.error.find("timed out") != std::string::npos, "the error does not say it timed out: " + r.error);
        // The bound is a little under the full second to allow for rounding between clocks. There
        // is no upper bound, since a loaded machine may be late.
        expect(*tookSeconds >= 0.9, "it timed out after " + std::to_string(*tookSeconds) + " s, before its second");
        expect(!slow->arrived(), "one request's time-out ended another");
    });
}

// A completion may send the next request (a banner's picture follows its address reply), and many requests out
// at once each end exactly once.
void chainedAndManyAtOnce(Script& s) {
    auto first = std::make_shared<Reply>();
    auto second = std::make_shared<Reply>();
    auto many = std::make_shared<std::vector<ReplyPtr>>();
    s.act("send", [=, ok = s.url("/ok"), next = s.url("/redirect")] {
        HttpRequest request = requestFor(ok, first);
        // This replaces the completion made by requestFor, so it has to do the counting and
        // storing itself. It then sends from inside a delivery, which the client must allow while
        // it is handing out replies.
        request.onComplete = [first, second, next](const HttpResponse& r) {
            ++first->calls;
            first->response = r;
            send(next, second);
        };
        HttpClient::getInstance()->send(std::move(request));
        for (int i = 0; i < 20; ++i) {
            many->push_back(std::make_shared<Reply>());
            // The number makes the twenty addresses differ, so no two of them are the same
            // request.
            send(ok + "?n=" + std::to_string(i), many->back());
        }
    });
    s.framesUntil("every reply", [=] {
        for (const ReplyPtr& r : *many) {
            if (!r->arrived()) return false;
        }
        return second->arrived();
    });
    // The replies are all in, and the extra frames give a second call of a completion the chance
    // to show in the counts.
    s.frames(3);
    s.act("check", [=, expect = s.expect()] {
        expect(first->calls == 1 && second->calls == 1 && second->response.succeeded,
               "the request sent from a completion did not end once, well: " + second->response.error);
        for (const ReplyPtr& r : *many) {
            expect(r->calls == 1 && r->response.succeeded && r->text() == "hello",
                   "one of twenty at once ended " + std::to_string(r->calls) + " times: " + r->response.error);
        }
    });
}

// The time-out bounds the whole transfer, not only the wait for its first byte.
void dripTimesOut(Script& s) {
    auto got = std::make_shared<Reply>();
    // The reply is sent more slowly than its one second allows. The last check wants no body at
    // all, so the bytes that did arrive must be dropped when the time runs out.
    s.get("/drip", got, 1);
    s.act("check", [got, expect = s.expect()] {
        const HttpResponse& r = got->response;
        expect(!r.succeeded && r.statusCode == 0, "a reply slower than its time-out did not fail with no status");
        expect(r.error.find("timed out") != std::string::npos, "the error does not say it timed out: " + r.error);
        expect(r.body.empty(), "a part of the body came with the failure");
    });
}

// Global because the handler is a plain function with nothing captured, and atomic so that it can
// be raised from a thread other than the one that polls it.
std::atomic<int> g_wakes{0};
void countWake() { ++g_wakes; }

// A loop that rests between frames (the page stops its animation frames) is woken by a reply and then finds a
// frame due, which delivers it.
void replyWakesARestingLoop(Script& s) {
    auto got = std::make_shared<Reply>();
    s.act("rest", [expect = s.expect()] {
        // The counter outlives a case, so it is cleared before the handler is set; a wake left
        // from an earlier run would end the wait below at once.
        g_wakes = 0;
        eng::Director::getInstance()->setWakeHandler(countWake);
        // A very large span means that nothing is scheduled. Without this check, a frame found due
        // after the wake-up could have been due all along.
        expect(eng::Director::getInstance()->quietSpan() > 1e5, "a loop with nothing to do may not rest");
    });
    s.act("send", [got, url = s.url("/ok")] { send(url, got); });
    // No frame may run during this wait: it would deliver the reply and leave nothing due for the
    // next check to find.
    s.quietUntil("the wake-up", [] { return g_wakes > 0; });
    s.act("check a frame is due", [got, expect = s.expect()] {
        expect(eng::Director::getInstance()->quietSpan() == 0, "woken with no frame due");
        expect(!got->arrived(), "delivered by the wake-up itself");
    });
    s.frames(1);
    s.act("check", [got, expect = s.expect()] {
        expect(got->arrived() && got->response.succeeded, "the frame after the wake-up did not deliver the reply");
    });
}

// The cap stops the transfer itself: the server sees its slow reply cut, not sent whole and thrown away.
void capStopsTheDownload(Script& s) {
    auto big = std::make_shared<Reply>();
    auto seen = std::make_shared<Reply>();
    // The id ties the two requests together: "/seen" with the same id reports how this slow reply
    // ended on the server's side.
    s.get("/over-cap-slow?id=cap", big);
    s.act("check the refusal", [big, expect = s.expect()] {
        // The client's error alone would also appear if the body were read in full and then
        // refused, which is why the server is asked as well.
        expect(!big->response.succeeded && big->response.error.find("body over") != std::string::npos,
               "not refused for its size: " + big->response.error);
    });
    s.get("/seen?id=cap", seen);  // answered once the server's reply has ended
    s.act("check", [seen, expect = s.expect()] {
        expect(seen->text() == "cut", "the server's slow reply was " + seen->text() + ", not cut");
    });
}

// Shutdown drops what is in flight and what waits for a frame, closes the connections, and a later send works.
void shutdownAbandonsAndRestarts(Script& s) {
    auto hung = std::make_shared<Reply>();
    auto queued = std::make_shared<Reply>();
    auto again = std::make_shared<Reply>();
    auto seen = std::make_shared<Reply>();
    // Two requests are sent so that shutdown meets both states at once, one still in transfer and
    // one handed over but not yet delivered.
    s.act("send", [=, hang = s.url("/hang?id=shutdown"), ok = s.url("/ok")] {
        send(hang, hung, 600);
        send(ok, queued);
    });
    // The count falls from 2 to 1 when the quick reply is handed over. It stays at 1 because the
    // other request hangs with a time-out far beyond the case.
    s.quietUntil("the quick reply handed over", [] { return pending() == 1; });
    s.act("shut down", [expect = s.expect()] {
        HttpClient::getInstance()->shutdown();
        expect(pending() == 0, "requests still pending after shutdown");
    });
    // Frames are run after the shutdown because a reply left in the queue would be delivered by
    // the next one.
    s.frames(3);
    s.act("check", [=, expect = s.expect()] {
        expect(!hung->arrived(), "the request in flight was delivered");
        expect(!queued->arrived(), "the handed-over reply was delivered");
    });
    s.get("/ok", again);
    s.act("check the restart", [again, expect = s.expect()] {
        expect(again->response.succeeded, "a send after shutdown failed: " + again->response.error);
    });
    s.get("/seen?id=shutdown", seen);  // answered once the hanging request's connection has ended
    s.act("check the connection", [seen, expect = s.expect()] {
        expect(seen->text() == "closed", "the abandoned request's connection was " + seen->text());
    });
}

// The table is built on the first call and never changed afterwards, so pointers to its entries,
// like the one Run takes, stay valid. The reply rows come first, in their order in kReplies, and
// then the cases with a function of their own.
const std::vector<CaseDef>& cases() {
    static const std::vector<CaseDef> all = [] {
        std::vector<CaseDef> v;
        for (const ReplyRow& row : kReplies) v.push_back(replyCase(row));
        v.push_back({"DeliveredOnTheFrameStepNotBefore", nullptr, deliveredOnTheFrameStep});
        v.push_back({"OwnerGoneBeforeDelivery", nullptr, ownerGoneBeforeDelivery});
        v.push_back({"PreparedBodyReachesTheCompletion", nullptr, preparedBodyReachesTheCompletion});
        v.push_back({"PrepareRunsOffTheFrameThread",
                     "the page has one thread: its fetch callbacks, and so the prepare step, run on it between "
                     "frames",
                     prepareRunsOffTheFrameThread});
        v.push_back({"StuckPrepareHoldsUpNothing",
                     "the page has one thread: a prepare step runs between its frames, and the picture caps bound it",
                     stuckPrepareHoldsUpNothing});
        v.push_back({"OtherSchemesRefusedOffTheNetwork", nullptr, otherSchemesRefusedOffTheNetwork});
        v.push_back({"GateRefusesOffTheNetwork", nullptr, gateRefusesOffTheNetwork});
        v.push_back({"SlowReplyHoldsUpNoneAndTimesOutAlone", nullptr, slowReplyHoldsUpNoneAndTimesOutAlone});
        v.push_back({"ChainedAndManyAtOnce", nullptr, chainedAndManyAtOnce});
        v.push_back({"SlowBodyTimesOut", nullptr, dripTimesOut});
        v.push_back({"ReplyWakesARestingLoop", nullptr, replyWakesARestingLoop});
        v.push_back({"CapStopsTheDownload", nullptr, capStopsTheDownload});
        v.push_back({"ShutdownAbandonsAndRestarts", nullptr, shutdownAbandonsAndRestarts});
        return v;
    }();
    return all;
}

}  // namespace

// Cases that a backend would skip are listed too; the skip is decided in Run, so it is reported
// with its reason and not silently left out.
std::vector<std::string> caseNames() {
    std::vector<std::string> names;
    for (const CaseDef& c : cases()) names.push_back(c.name);
    return names;
}

// Prepares the case but runs none of its stages; the caller does that by calling tick() until it
// returns false.
Run::Run(const std::string& caseName, const std::string& server, Backend backend) {
    result_.name = caseName;
    const CaseDef* found = nullptr;
    for (const CaseDef& c : cases()) {
        // The search goes through the whole table, so if two cases shared a name the later one
        // would run. Names must be kept unique.
        if (c.name == caseName) found = &c;
    }
    // Set before the early returns, so that an unknown or skipped case makes tick() return false
    // at once and the destructor has nothing to clean up.
    ended_ = true;
    if (!found) {
        result_.outcome = Result::Outcome::failed;
        result_.detail = "no such case";
        return;
    }
    // The reason counts on the fetch backend alone; elsewhere the same case runs in full.
    if (backend == Backend::fetch && found->browserSkip) {
        result_.outcome = Result::Outcome::skipped;
        result_.detail = found->browserSkip;
        return;
    }
    ended_ = false;
    // The director is shared by the whole process, so it is cleared before it gets this run's
    // clock. From then on time in frames moves only when tick() advances it.
    eng::Director::getInstance()->reset();
    eng::Director::getInstance()->setClock(&clock_);
    eng::Director::getInstance()->mainLoop();  // the first frame only reads the clock
    Script script(server, stages_, result_);
    found->build(script);
    // Taken after the stages are laid, so the setup does not use up the case's limit.
    started_ = std::chrono::steady_clock::now();
}

// Covers a run dropped before its last stage, whose transfers and hooks would otherwise reach into
// the next case.
Run::~Run() {
    if (!ended_) finish();
}

// Advances the case and returns true while it has more to do. Stages that are over are passed in
// one go, so two acts followed by a wait with frames take a single tick: both acts run, the wait
// is polled, and one frame follows if it is not over.
bool Run::tick() {
    if (ended_) return false;
    while (at_ < stages_.size() && stages_[at_].poll()) ++at_;
    if (at_ == stages_.size()) {
        finish();
        return false;
    }
    // Tested after the polls, so a case whose last stage ends late still finishes normally. The
    // index is valid here because the end of the list was handled above.
    if (std::chrono::steady_clock::now() - started_ > kCaseLimit) {
        const Expect expect(&result_);
        expect(false, "stuck waiting for " + stages_[at_].label);
        finish();
        return false;
    }
    // The clock moves by a fixed sixtieth of a second per frame, whatever the real time between
    // ticks. In a quiet stage neither the clock nor the director moves, and the caller's next tick
    // simply polls again.
    if (stages_[at_].frames) {
        clock_.advance(1.0 / 60.0);
        eng::Director::getInstance()->mainLoop();
    }
    return true;
}

// Nothing of a case outlives it: its transfers are abandoned and the client's hooks cleared.
void Run::finish() {
    // Marked first, so that later ticks and the destructor do not clean up a second time.
    ended_ = true;
    // The client is a singleton that outlives the run, so its observer and gate, which may hold a
    // case's data, have to be taken away by hand once the transfers are dropped.
    HttpClient::getInstance()->shutdown();
    HttpClient::getInstance()->setObserver(nullptr);
    HttpClient::getInstance()->setGate(nullptr);
    eng::Director::getInstance()->setWakeHandler(nullptr);
    eng::Director::getInstance()->reset();
}

}  // namespace http_suite
