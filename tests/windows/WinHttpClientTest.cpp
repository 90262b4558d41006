// The program's HTTP client under Wine against Debian's Radicale, which
// tests/windows/caldav-under-wine starts and names through the environment:
// VELLUMERE_RADICALE (http), VELLUMERE_RADICALE_STORAGE (its folder, as a
// Windows path), VELLUMERE_RADICALE_TLS (https with a self-signed
// certificate), VELLUMERE_TLS_SHA256 (openssl's fingerprint of the
// certificate served now) and, for the second run, VELLUMERE_TLS_EARLIER_SHA256.

#include "CalDavDiscovery.h"
#include "CalDavSync.h"
#include "FixedTimeZones.h"
#include "ProcessResources.h"
#include "WinHttpClient.h"
#include "Windows1252.h"

#include <winsock2.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::string environment(const char* name)
{
    const char* const value = std::getenv(name);
    return value ? value : "";
}

#define REQUIRE_ENVIRONMENT(variable, name)                                                                 \
    const std::string variable = environment(name);                                                          \
    ASSERT_FALSE(variable.empty()) << name " is not set: these tests run through tests/windows/caldav-under-wine"

SystemTime at(int year, int month, int day, int hour, int minute = 0)
{
    SystemTime when{};
    when.wYear = static_cast<std::uint16_t>(year);
    when.wMonth = static_cast<std::uint16_t>(month);
    when.wDay = static_cast<std::uint16_t>(day);
    when.wHour = static_cast<std::uint16_t>(hour);
    when.wMinute = static_cast<std::uint16_t>(minute);
    return when;
}

// Every iCalendar file Radicale keeps under `folder`, one after the other.
std::string storedCalendars(const std::string& folder)
{
    std::string all;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.path().extension() != ".ics")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        all += text.str();
    }
    return all;
}

// Winsock for the test's own sockets; WinHTTP needs none of it.
class Winsock {
public:
    Winsock()
    {
        WSADATA data;
        started = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }
    Winsock(const Winsock&) = delete;
    Winsock& operator=(const Winsock&) = delete;
    ~Winsock()
    {
        if (started)
            ::WSACleanup();
    }

private:
    bool started = false;
};

// A loopback socket on a port of the system's choosing; listening, it takes
// connections into its backlog and never answers.
class LoopbackSocket {
public:
    explicit LoopbackSocket(bool listen) : handle(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int length = sizeof address;
        if (handle == INVALID_SOCKET || ::bind(handle, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::getsockname(handle, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
            (listen && ::listen(handle, 4) != 0))
            return;
        port = ntohs(address.sin_port);
    }
    LoopbackSocket(const LoopbackSocket&) = delete;
    LoopbackSocket& operator=(const LoopbackSocket&) = delete;
    ~LoopbackSocket() { close(); }
    void close()
    {
        if (handle != INVALID_SOCKET)
            ::closesocket(handle);
        handle = INVALID_SOCKET;
    }

    int port = 0;

private:
    SOCKET handle;
};

TEST(WinHttpClientTest, FindsTheCalendarAndSyncsAnEventEachWayWithItsText)
{
    REQUIRE_ENVIRONMENT(address, "VELLUMERE_RADICALE");
    REQUIRE_ENVIRONMENT(storage, "VELLUMERE_RADICALE_STORAGE");
    WinHttpClient client;
    CalDavConnection connection(client, "alice", "alice-pw");
    CalDavDiscovery discovery(connection);
    const auto found = discovery.discover(address);
    ASSERT_EQ(found.problem, CalDavProblem::None) << found.status;
    EXPECT_EQ(found.home, address + "/alice/");
    const auto created = discovery.createCalendar(found.home, "Vellumere");
    ASSERT_EQ(created.problem, CalDavProblem::None) << created.status;

    // The phone's event, in UTF-8 as calendars are.
    const auto put = connection.send(
        "PUT", *Url::parse(created.calendar.url + "phone-1.ics"),
        {{"Content-Type", "text/calendar; charset=utf-8"}, {"If-None-Match", "*"}},
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//phone//EN\r\nBEGIN:VEVENT\r\nUID:phone-1\r\n"
        "DTSTAMP:20261201T000000Z\r\nDTSTART:20270105T143000\r\nSUMMARY:Caf\xc3\xa9 \xe2\x82\xac\r\n"
        "END:VEVENT\r\nEND:VCALENDAR\r\n");
    ASSERT_EQ(put.problem, CalDavProblem::None) << put.detail;
    ASSERT_EQ(put.status, 201);

    Event mine;
    mine.description = "Z\xfcrich \x80 trip"; // the code page's text
    mine.when = at(2027, 1, 9, 8);
    std::vector<Event> events{mine};
    SyncState state;
    state.calendarUrl = created.calendar.url;
    Windows1252 codePage;
    FixedTimeZones zones{0};
    CalDavSync sync(connection, codePage, zones, "test");
    const SystemTime now = at(2026, 12, 8, 12);
    const auto first = sync.run(events, state, now, now);
    ASSERT_EQ(first.problem, CalDavProblem::None) << first.status;
    EXPECT_EQ(first.received, 1u);
    EXPECT_EQ(first.sent, 1u);
    ASSERT_EQ(events.size(), 2u);
    const Event& phones = events[0].uid == "phone-1" ? events[0] : events[1];
    EXPECT_EQ(phones.uid, "phone-1");
    EXPECT_EQ(phones.description, "Caf\xe9 \x80");
    // What went up, as Radicale keeps it.
    EXPECT_NE(storedCalendars(storage).find("SUMMARY:Z\xc3\xbcrich \xe2\x82\xac trip"), std::string::npos);

    // Both sides agree now: the ETags came back with the answers.
    const auto second = sync.run(events, state, now, now);
    EXPECT_EQ(second.problem, CalDavProblem::None) << second.status;
    EXPECT_FALSE(second.changedAnything());
}

TEST(WinHttpClientTest, AWrongPasswordIsRefused)
{
    REQUIRE_ENVIRONMENT(address, "VELLUMERE_RADICALE");
    WinHttpClient client;
    CalDavConnection connection(client, "alice", "not-alice-pw");
    // A request without a body: Radicale refuses without reading one, and
    // closing with it unread resets the connection, which under Wine at
    // times comes before its answer is read.
    const auto answer = connection.send("PROPFIND", *Url::parse(address + "/alice/"), {{"Depth", "0"}}, "");
    ASSERT_EQ(answer.problem, CalDavProblem::None) << answer.detail;
    EXPECT_EQ(CalDavConnection::problemOf(answer.status), CalDavProblem::Refused);
}

TEST(WinHttpClientTest, TellsWhyNoAnswerCame)
{
    REQUIRE_ENVIRONMENT(address, "VELLUMERE_RADICALE");
    const Winsock winsock;
    const LoopbackSocket silent(true);
    LoopbackSocket closed(false);
    closed.close(); // its port, now that nothing has it
    ASSERT_NE(silent.port, 0);
    ASSERT_NE(closed.port, 0);

    WinHttpClient client;
    HttpClient::Request propfind;
    propfind.method = "PROPFIND";
    propfind.url = address + "/alice/";
    propfind.headers = {{"Depth", "0"}, {"Authorization", "Basic YWxpY2U6YWxpY2UtcHc="}};
    const auto whole = client.send(propfind);
    ASSERT_EQ(whole.status, 207) << whole.detail;
    ASSERT_GT(whole.body.size(), 1u);

    const struct {
        const char* name;
        std::string url;
        std::size_t maxResponseBytes;
        int timeoutSeconds;
        HttpClient::Failure failure;
        int status;
    } cases[] = {
        {"the answer as large as allowed", propfind.url, whole.body.size(), 30, HttpClient::Failure::None, 207},
        {"the answer a byte larger", propfind.url, whole.body.size() - 1, 30, HttpClient::Failure::TooLarge, 0},
        {"nothing listens", "http://127.0.0.1:" + std::to_string(closed.port) + "/", 1000, 30,
         HttpClient::Failure::Network, 0},
        {"the server never answers", "http://127.0.0.1:" + std::to_string(silent.port) + "/", 1000, 1,
         HttpClient::Failure::TimedOut, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HttpClient::Request request = propfind;
        request.url = c.url;
        request.maxResponseBytes = c.maxResponseBytes;
        request.timeoutSeconds = c.timeoutSeconds;
        const auto started = std::chrono::steady_clock::now();
        const auto response = client.send(request);
        EXPECT_LE(std::chrono::steady_clock::now() - started, std::chrono::seconds(c.timeoutSeconds + 3));
        EXPECT_EQ(response.failure, c.failure) << response.detail;
        EXPECT_EQ(response.status, c.status);
        if (c.failure == HttpClient::Failure::None) {
            EXPECT_EQ(response.body, whole.body);
            EXPECT_NE(response.header("content-type").find("xml"), std::string::npos);
        } else {
            EXPECT_FALSE(response.detail.empty());
        }
    }
}

// A calendar made (MKCALENDAR, with the password) over https by a connection
// that trusts `trusted`, and whether it reached the server, as one that
// trusts the certificate served now sees it.
struct TrustCase {
    const char* name;
    std::string trusted;
    CalDavProblem problem;
    std::string untrustedCertificateSha256;
    bool reachedTheServer;
};

void checkTrust(const std::string& address, const std::string& served, const char* run,
                const std::vector<TrustCase>& cases)
{
    WinHttpClient client;
    CalDavConnection judge(client, "alice", "alice-pw");
    judge.trustCertificate(served);
    // Radicale makes the user's home at the first request. Not through
    // discovery: under Wine, WinHTTP over TLS at times cuts the headers of
    // an answer without a body short (Radicale's redirects), a fault of
    // Wine's that Windows does not share.
    const std::string home = address + "/alice/";
    ASSERT_EQ(judge.send("PROPFIND", *Url::parse(home), {{"Depth", "0"}}, "").status, 207);
    // New names in each run, should the server be one kept from before.
    const std::string stamp = std::to_string(std::chrono::system_clock::now().time_since_epoch().count());
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto url = Url::parse(home + run + stamp + "-" + std::to_string(++number) + "/");
        ASSERT_TRUE(url);
        CalDavConnection connection(client, "alice", "alice-pw");
        connection.trustCertificate(c.trusted);
        const auto answer = connection.send("MKCALENDAR", *url, {}, "");
        EXPECT_EQ(answer.problem, c.problem) << answer.detail;
        EXPECT_EQ(answer.untrustedCertificateSha256, c.untrustedCertificateSha256);
        EXPECT_EQ(answer.status, c.reachedTheServer ? 201 : 0);
        // Neither the password nor the request went to a server not trusted.
        EXPECT_EQ(judge.send("PROPFIND", *url, {{"Depth", "0"}}, "").status, c.reachedTheServer ? 207 : 404);
    }
}

TEST(WinHttpsTest, JudgesAnUntrustedCertificateByItsFingerprint)
{
    REQUIRE_ENVIRONMENT(address, "VELLUMERE_RADICALE_TLS");
    REQUIRE_ENVIRONMENT(served, "VELLUMERE_TLS_SHA256");
    ASSERT_EQ(served.size(), 64u);
    std::string nearly = served;
    nearly.back() = nearly.back() == '0' ? '1' : '0';
    checkTrust(address, served, "first-",
               {
                   {"nothing trusted", "", CalDavProblem::UntrustedCertificate, served, false},
                   {"a certificate a digit apart trusted", nearly, CalDavProblem::UntrustedCertificate, served,
                    false},
                   {"this certificate trusted", served, CalDavProblem::None, "", true},
               });
}

TEST(WinHttpsTest, JudgesASecondCertificateAnew)
{
    REQUIRE_ENVIRONMENT(address, "VELLUMERE_RADICALE_TLS");
    REQUIRE_ENVIRONMENT(served, "VELLUMERE_TLS_SHA256");
    REQUIRE_ENVIRONMENT(earlier, "VELLUMERE_TLS_EARLIER_SHA256");
    ASSERT_NE(served, earlier);
    checkTrust(address, served, "second-",
               {
                   {"the earlier certificate trusted", earlier, CalDavProblem::UntrustedCertificate, served, false},
                   {"the new certificate trusted", served, CalDavProblem::None, "", true},
               });
}

TEST(WinHttpsTest, LeavesNothingBehindAcrossManyRequests)
{
    REQUIRE_ENVIRONMENT(address, "VELLUMERE_RADICALE_TLS");
    REQUIRE_ENVIRONMENT(served, "VELLUMERE_TLS_SHA256");
    const auto url = Url::parse(address + "/alice/");
    ASSERT_TRUE(url);
    // A client for each request, as each sync on its own thread makes one.
    const struct {
        const char* name;
        std::string trusted;
        CalDavProblem problem;
    } cases[] = {
        {"a request through the trusted certificate", served, CalDavProblem::None},
        {"a request refused for its certificate", "", CalDavProblem::UntrustedCertificate},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DWORD handlesBefore = 0;
        DWORD handlesAfter = 0;
        expectNoResourceGrowth(c.name, 200, [&] {
            if (!handlesBefore)
                ::GetProcessHandleCount(::GetCurrentProcess(), &handlesBefore);
            WinHttpClient client;
            CalDavConnection connection(client, "alice", "alice-pw");
            connection.trustCertificate(c.trusted);
            EXPECT_EQ(connection.send("PROPFIND", *url, {{"Depth", "0"}}, "").problem, c.problem);
            ::GetProcessHandleCount(::GetCurrentProcess(), &handlesAfter);
        });
        // Wine counts no handles (0 before and after): there the heaps tell.
        EXPECT_LE(handlesAfter, handlesBefore) << "kernel handles left behind";
    }
}

} // namespace
