// The local MCP endpoint under load: "tools/call" of "search_clips" over a history of
// 10,000 clips, sent over loopback by a few concurrent clients (one TCP connection per
// request, as the endpoint serves them). Reports requests per second and the 50th and
// 99th percentile latency of one bounded run, and the same search without HTTP.

#include "BenchMain.h"
#include "store/AppPreferences.h"
#include "clips/ClipHistorySource.h"
#include "mcp/HTTPRequestParser.h"
#include "mcp/MCPHistoryTools.h"
#include "mcpserver/MCPServer.h"
#include "settings/UserDefaults.h"

#include "support/MemoryAdvice.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonObject>
#include <QEventLoop>
#include <QTcpServer>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {
constexpr int historySize = 10000;
// Four clients sending 250 requests apiece give 1,000 latencies per run, so ten of them lie at or
// above the 99th percentile.
constexpr int clientThreads = 4;
constexpr int requestsPerThread = 250;
const QString token = QStringLiteral("bench-token-0123456789abcdefghijklmnopqrstu");

struct MemoryHistory : ClipHistorySource {
    QList<ClipItem> clips;
    QList<ClipItem> items() const override { return clips; }
};

// Varied texts of 40 to 400 characters; one clip in a hundred mentions the query.
QList<ClipItem> makeHistory()
{
    static const QStringList words{"clipboard", "meeting", "notes", "release", "function", "deadline", "invoice",
                                   "draft", "summary", "report", "数据", "会议纪要", "https://example.com/page", "**bold**"};
    static const QStringList sources{"Editor", "Browser", "Terminal", "Mail", "Chat"};
    const QDateTime start = QDateTime::currentDateTimeUtc();
    QList<ClipItem> clips;
    clips.reserve(historySize);
    for (int i = 0; i < historySize; ++i) {
        QString text;
        // Lengths run from 40 to 399: clip 10 gets 40 + 370 % 360 = 50. Whole words are added
        // until that is reached, so a text may end up a little longer.
        const int length = 40 + (i * 37) % 360;
        // With 14 words and a step of 7, a clip alternates between two of them: clip 0 repeats
        // "clipboard" and "draft".
        for (int w = i; text.size() < length; w += 7)
            text += words[w % words.size()] + u' ';
        // Clips 0, 100, 200 and so on up to 9,900 carry the query, so the search has 100 matches
        // to choose its 20 from.
        if (i % 100 == 0)
            text += QStringLiteral("quarterly budget ");
        ClipItem clip;
        clip.text = text;
        clip.source = sources[i % sources.size()];
        clip.createdAt = start.addSecs(-i);
        clip.fingerprint = ClipItem::digest(text.toUtf8());
        clip.prepare(); // as the clip store does for every clip it takes in
        clips << clip;
    }
    return clips;
}

// Built on the first call and kept until the program ends, so a server may hold the reference for
// as long as it lives, and the benchmarks search the same clips.
const MemoryHistory &history()
{
    static const MemoryHistory h = [] {
        MemoryHistory made;
        made.clips = makeHistory();
        return made;
    }();
    return h;
}

QByteArray request(int port, const QByteArray &body)
{
    return "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) + "\r\nAuthorization: Bearer " + token.toUtf8()
        + "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

QByteArray searchRequest(int port)
{
    return request(port, R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"search_clips","arguments":{"query":"Quarterly Budget","limit":20}}})");
}

// The endpoint's own cost: a request that reads nothing of the history.
QByteArray pingRequest(int port)
{
    return request(port, R"({"jsonrpc":"2.0","id":1,"method":"ping"})");
}

// One request on its own connection; false when the answer is not a 200.
bool exchange(int port, const QByteArray &request)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A send() that takes only part of the request counts as a failure. MSG_NOSIGNAL turns a
    // connection closed by the server into an error return; without it SIGPIPE would end the whole
    // benchmark.
    bool ok = ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
        && ::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL) == request.size();
    QByteArray answer;
    char buffer[65536];
    // The answer is complete when the server closes the connection and recv() returns 0, so no
    // length is read from its headers, and the measured time includes that close.
    while (ok) {
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0)
            break;
        answer.append(buffer, got);
    }
    ::close(fd);
    return ok && answer.startsWith("HTTP/1.1 200 ");
}

void overLoopback(benchmark::State &state, QByteArray (*makeRequest)(int port))
{
    UserDefaults defaults;
    AppPreferences preferences(defaults);
    QTcpServer probe;
    // Port 0 lets the system pick a free port. Its number has to be read before close(), after
    // which serverPort() returns 0.
    probe.listen(QHostAddress::LocalHost, 0);
    const int port = probe.serverPort();
    probe.close();
    preferences.setMcpClients({MCPClient::make(QStringLiteral("other"), QStringLiteral("bench"), token)});
    preferences.setMcpPort(port);
    preferences.setMcpEnabled(true);
    MCPServer server(history(), preferences);
    QDeadlineTimer ready(5000);
    while (!server.running() && !ready.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!server.running()) {
        state.SkipWithError("the server did not start");
        return;
    }
    const QByteArray request = makeRequest(port);

    std::vector<double> latencies;
    double seconds = 0;
    int failed = 0;
    for (auto _ : state) {
        // Each client appends to its own inner vector, so no lock is needed. The outer one has its
        // full size before the first thread starts and is not reallocated under them.
        std::vector<std::vector<double>> perThread(clientThreads);
        std::atomic<int> finished = 0;
        std::atomic<int> errors = 0;
        // The server answers on this thread, in an event loop as the program's main
        // thread runs one; the last client to finish ends it.
        QEventLoop loop;
        const auto begin = std::chrono::steady_clock::now();
        std::vector<std::thread> threads;
        for (int t = 0; t < clientThreads; ++t) {
            threads.emplace_back([&, t] {
                for (int i = 0; i < requestsPerThread; ++i) {
                    const auto sent = std::chrono::steady_clock::now();
                    // A failed exchange still adds its time below, so a run gives 1,000 latencies
                    // whatever the outcome.
                    if (!exchange(port, request))
                        ++errors;
                    perThread[t].push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent).count());
                }
                // Only the thread that brings the counter to 4 ends the loop. The queued call
                // waits until the loop's thread handles events; a direct quit() made before exec()
                // had begun would be lost.
                if (++finished == clientThreads)
                    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
            });
        }
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        loop.exec();
        // The loop may end while the last client is still returning. Joining comes before
        // perThread is read and before the locals that the threads refer to go out of scope.
        for (std::thread &thread : threads)
            thread.join();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        failed += errors;
        for (const auto &list : perThread)
            latencies.insert(latencies.end(), list.begin(), list.end());
    }
    std::sort(latencies.begin(), latencies.end());
    // Needs the sorted list. With 1,000 latencies p = 0.50 reads index 500 and p = 0.99 index 990;
    // the minimum keeps p = 1 inside the list.
    auto percentile = [&](double p) { return latencies[std::min(latencies.size() - 1, size_t(p * double(latencies.size())))]; };
    state.counters["requests_per_second"] = double(latencies.size()) / seconds;
    state.counters["p50_latency_ms"] = percentile(0.50);
    state.counters["p99_latency_ms"] = percentile(0.99);
    state.counters["failed_requests"] = failed;
    if (failed)
        state.SkipWithError("some requests were not answered with 200");
}
void BM_SearchClipsOverLoopback(benchmark::State &state)
{
    overLoopback(state, &searchRequest);
}
// Wall time, because the clients work on other threads, which the CPU time of this one leaves out.
BENCHMARK(BM_SearchClipsOverLoopback)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PingOverLoopback(benchmark::State &state)
{
    overLoopback(state, &pingRequest);
}
BENCHMARK(BM_PingOverLoopback)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Same query and limit as searchRequest(), called directly: what the loopback run takes beyond
// this goes to connections, HTTP and clients waiting for one another.
void BM_SearchClipsWithoutHTTP(benchmark::State &state)
{
    const QJsonObject arguments{{QStringLiteral("query"), QStringLiteral("Quarterly Budget")}, {QStringLiteral("limit"), 20}};
    for (auto _ : state)
        benchmark::DoNotOptimize(MCPHistoryTools::callTool(QStringLiteral("search_clips"), arguments, history().clips));
}
BENCHMARK(BM_SearchClipsWithoutHTTP)->Unit(benchmark::kMillisecond);

// A request of almost 4 MB arriving in 1 KiB reads: each read is scanned once, so the
// time grows with the size, not with its square.
void BM_ParseLargeRequestInSmallReads(benchmark::State &state)
{
    const QByteArray body(3'900'000, 'x');
    const QByteArray bytes = "POST /mcp HTTP/1.1\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    for (auto _ : state) {
        // Each pass starts with a new parser, since append() adds to what came before. The
        // 3,900,047 bytes make 3,809 reads, the last of 655 bytes.
        HTTPRequestParser parser;
        for (qsizetype at = 0; at < bytes.size(); at += 1024)
            parser.append(QByteArrayView(bytes).sliced(at, std::min<qsizetype>(1024, bytes.size() - at)));
        benchmark::DoNotOptimize(parser.state());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}
BENCHMARK(BM_ParseLargeRequestInSmallReads)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    BenchMain::Setup setup;
    setup.tuneAllocator = true;
    setup.strictArguments = true;
    return BenchMain::run(argc, argv, setup);
}
