// A sync of many events with a local Radicale: the first sync of a calendar
// of 10,000 events into an empty file, and a sync with nothing changed then,
// each with its time, its requests and the process's peak memory so far.
// The first sync of an event file into an empty calendar is timed with
// fewer events (1,000 unless told), as Radicale's time for each PUT grows
// with the events it holds (it looks through them for the UID), and with
// 10,000 against a server that answers at once, for this side's own share.
//
//     caldav_sync_bench [EVENTS [EVENTS-UP]]

#include "CalDavSync.h"
#include "Calendar.h"
#include "CurlHttpClient.h"
#include "FixedTimeZones.h"
#include "ICalendarWriter.h"
#include "RadicaleServer.h"
#include "RandomEvents.h"
#include "Windows1252.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <map>
#include <string>

namespace {

// Counts the requests by method on their way to libcurl.
class CountingClient : public HttpClient {
public:
    explicit CountingClient(HttpClient* other_) : other(other_) {}
    Response send(const Request& request) override
    {
        ++methods[request.method];
        return other ? other->send(request) : curl.send(request);
    }
    std::map<std::string, std::size_t> methods;

private:
    HttpClient* other;
    CurlHttpClient curl;
};

SystemTime at(long day, int hour, int minute)
{
    SystemTime when{};
    setDayNumber(when, day);
    when.wHour = static_cast<std::uint16_t>(hour);
    when.wMinute = static_cast<std::uint16_t>(minute);
    return when;
}

// Events ahead of `today` over two years, one in ten weekly, with texts of
// typical length.
std::vector<Event> eventsFrom(long today, std::size_t count)
{
    RandomEvents random(20261208);
    const std::string letters = "abcdefghijklmnopqrstuvwxyz      ";
    std::vector<Event> events;
    for (std::size_t i = 0; i < count; ++i) {
        Event e;
        e.description = "Event " + std::to_string(i) + " " + random.text(20, letters);
        e.note = random.text(static_cast<std::size_t>(random.number(0, 80)), letters);
        e.when = at(today + random.number(1, 730), random.number(0, 23), random.number(0, 3) * 15);
        e.frequency = i % 10 == 0 ? Weekly : Once;
        e.remind1Hour = i % 3 == 0;
        events.push_back(e);
    }
    return events;
}

struct Figures {
    double seconds = 0;
    std::map<std::string, std::size_t> methods;
    CalDavSync::Result result;
};

// A calendar server that takes every PUT at once and lists nothing.
class InstantServer : public HttpClient {
public:
    Response send(const Request& request) override
    {
        Response response;
        if (request.method == "PUT") {
            response.status = 201;
            response.headers.emplace_back("ETag", "\"" + std::to_string(++puts) + "\"");
        } else {
            response.status = 207;
            response.body = "<d:multistatus xmlns:d=\"DAV:\"><d:sync-token>t</d:sync-token></d:multistatus>";
        }
        return response;
    }

private:
    std::size_t puts = 0;
};

Figures timed(std::vector<Event>& events, SyncState& state, const SystemTime& now, HttpClient* server = nullptr)
{
    CountingClient counting(server);
    CalDavConnection connection(counting, "bench", "bench-pw");
    Windows1252 codePage;
    FixedTimeZones zones{0};
    const auto start = std::chrono::steady_clock::now();
    Figures figures;
    figures.result = CalDavSync(connection, codePage, zones, "bench").run(events, state, now, now);
    figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    figures.methods = counting.methods;
    return figures;
}

void print(const char* name, const Figures& figures, std::size_t events)
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::size_t requests = 0;
    std::string byMethod;
    for (const auto& [method, count] : figures.methods) {
        requests += count;
        byMethod += (byMethod.empty() ? "" : ", ") + method + " " + std::to_string(count);
    }
    std::printf("%-38s %8.2f s %7zu requests (%s)  %6zu events here  peak %ld KiB so far\n", name, figures.seconds,
                requests, byMethod.c_str(), events, usage.ru_maxrss);
    std::fflush(stdout);
}

bool failed(const Figures& figures)
{
    if (figures.result.problem == CalDavProblem::None)
        return false;
    std::fprintf(stderr, "the sync failed: status %d\n", figures.result.status);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const std::size_t count = argc > 1 ? static_cast<std::size_t>(std::strtoul(argv[1], nullptr, 10)) : 10000;
    const std::size_t countUp = argc > 2 ? static_cast<std::size_t>(std::strtoul(argv[2], nullptr, 10)) : 1000;
    RadicaleServer server(RadicaleServer::Users{{"bench", "bench-pw"}});
    CurlHttpClient curl;
    CalDavConnection setUp(curl, "bench", "bench-pw");
    for (const char* name : {"up", "down"}) {
        const auto made = setUp.send("MKCALENDAR", *Url::parse(server.address() + "/bench/" + name + "/"), {}, {});
        if (made.status != 201) {
            std::fprintf(stderr, "no calendar: status %d\n", made.status);
            return 1;
        }
    }
    SystemTime now{};
    now.wYear = 2026;
    now.wMonth = 12;
    now.wDay = 8;
    now.wHour = 12;
    const std::vector<Event> file = eventsFrom(dayNumber(now), count);

    std::vector<Event> up(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(std::min(countUp, count)));
    SyncState upState;
    upState.calendarUrl = server.address() + "/bench/up/";
    const Figures pushed = timed(up, upState, now);
    if (failed(pushed))
        return 1;
    print(("up: " + std::to_string(up.size()) + " into an empty calendar").c_str(), pushed, up.size());

    std::vector<Event> instant = file;
    SyncState instantState;
    instantState.calendarUrl = "http://127.0.0.1:1/bench/instant/";
    InstantServer answering;
    const Figures ownShare = timed(instant, instantState, now, &answering);
    if (failed(ownShare))
        return 1;
    print("up: all, a server answering at once", ownShare, instant.size());

    // The calendar filled in one step, as Radicale takes a whole collection by PUT.
    std::vector<Event> named = file;
    for (std::size_t i = 0; i < named.size(); ++i)
        named[i].uid = "bench-" + std::to_string(i);
    Windows1252 codePage;
    HttpClient::Request fill;
    fill.method = "PUT";
    fill.url = server.address() + "/bench/down/";
    fill.headers = {{"Content-Type", "text/calendar; charset=utf-8"}, {"Authorization", "Basic YmVuY2g6YmVuY2gtcHc="}};
    fill.body = ICalendarWriter::write(named, now, codePage, "bench");
    fill.timeoutSeconds = 1800; // Radicale takes its time over so many
    const HttpClient::Response filled = curl.send(fill);
    if (filled.status < 200 || filled.status > 299) {
        std::fprintf(stderr, "the calendar was not filled: status %d\n", filled.status);
        return 1;
    }
    std::vector<Event> empty;
    SyncState emptyState;
    emptyState.calendarUrl = server.address() + "/bench/down/";
    const Figures down = timed(empty, emptyState, now);
    if (failed(down))
        return 1;
    print("down: calendar into an empty file", down, empty.size());

    const Figures again = timed(empty, emptyState, now);
    if (failed(again))
        return 1;
    print("again: nothing changed", again, empty.size());

    std::size_t requests = 0;
    for (const auto& entry : again.methods)
        requests += entry.second;
    if (empty.size() != file.size() || requests != 1) {
        std::fprintf(stderr, "expected %zu events and one request\n", file.size());
        return 1;
    }
    return 0;
}
