#include "CalDavConnection.h"
#include "MultiStatus.h"
#include "Url.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

TEST(UrlTest, TellsWhereAPasswordMayGo)
{
    const struct {
        const char* text;
        bool parses;
        bool mayCarryCredentials;
    } cases[] = {
        {"https://cal.example.com/dav/", true, true},
        {"cal.example.com", true, true}, // https when no scheme is given
        {"http://127.0.0.1:5232/", true, true},
        {"http://127.255.0.9", true, true},
        {"http://localhost:5232/", true, true},
        {"HTTP://LOCALHOST/", true, true},
        {"http://[::1]:5232/", true, true},
        {"http://[0:0:0:0:0:0:0:1]/", true, true},
        {"http://cal.example.com/", true, false},
        {"http://192.168.1.2:5232/", true, false},
        {"http://128.0.0.1/", true, false},
        {"http://127.0.0.1.example.com/", true, false},
        {"http://localhost.example.com/", true, false},
        {"http://[::2]/", true, false},
        {"http://[::ffff:127.0.0.1]/", true, false}, // reaches this computer, but an odd spelling is refused
        {"http://127.1/", true, false},
        {"http://127.0.0.256/", true, false},
        {"ftp://cal.example.com/", false, false},
        {"http://alice:secret@cal.example.com/", false, false},
        {"http://", false, false},
        {"http://cal.example.com:0/", false, false},
        {"http://cal.example.com:65536/", false, false},
        {"http://cal example.com/", false, false},
        {"http://[::1/", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto url = Url::parse(c.text);
        EXPECT_EQ(url.has_value(), c.parses);
        if (url) {
            EXPECT_EQ(url->mayCarryCredentials(), c.mayCarryCredentials);
        }
    }
}

TEST(UrlTest, ResolvesTheServersReferences)
{
    const auto base = Url::parse("https://cal.example.com/dav/calendars/alice/?x=1");
    ASSERT_TRUE(base);
    const struct {
        const char* reference;
        const char* expected;
    } cases[] = {
        {"/dav/principals/alice/", "https://cal.example.com/dav/principals/alice/"},
        {"work/", "https://cal.example.com/dav/calendars/alice/work/"},
        {"../bob/", "https://cal.example.com/dav/calendars/bob/"},
        {"/a/./b/../c", "https://cal.example.com/a/c"},
        {"/a/b/..", "https://cal.example.com/a/"},
        {"/../../x/", "https://cal.example.com/x/"},
        {"https://other.example.com:8443/x", "https://other.example.com:8443/x"},
        {"https://cal.example.com:443/a", "https://cal.example.com/a"},
        {"//other.example.com/y", "https://other.example.com/y"},
        {"?y=2", "https://cal.example.com/dav/calendars/alice/?y=2"},
        {"", "https://cal.example.com/dav/calendars/alice/?x=1"},
        {"/%7Ealice/a%20b/", "https://cal.example.com/%7Ealice/a%20b/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reference);
        const auto url = base->resolve(c.reference);
        ASSERT_TRUE(url);
        EXPECT_EQ(url->text(), c.expected);
    }
}

// Answers from a script, the last one again once the script runs out, and
// keeps what was asked.
class ScriptedClient : public HttpClient {
public:
    explicit ScriptedClient(std::deque<Response> script_) : script(std::move(script_)) {}

    Response send(const Request& request) override
    {
        requests.push_back(request);
        const Response next = script.front();
        if (script.size() > 1)
            script.pop_front();
        return next;
    }

    std::vector<Request> requests;

private:
    std::deque<Response> script;
};

HttpClient::Response redirect(const char* location)
{
    HttpClient::Response response;
    response.status = 301;
    if (*location)
        response.headers = {{"location", location}};
    return response;
}

HttpClient::Response answer(int status)
{
    HttpClient::Response response;
    response.status = status;
    return response;
}

TEST(CalDavConnectionTest, SendsBasicAuthenticationWithTheFirstRequest)
{
    const struct {
        const char* user;
        const char* password;
        const char* authorization; // empty: none sent
    } cases[] = {
        {"Aladdin", "open sesame", "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ=="}, // RFC 7617's example
        {"z\xc3\xa9", "p", "Basic esOpOnA="},                            // UTF-8, one byte of padding
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        ScriptedClient client({answer(207)});
        CalDavConnection connection(client, c.user, c.password);
        connection.send("PROPFIND", *Url::parse("https://cal.example.com/"), {}, "");
        ASSERT_EQ(client.requests.size(), 1u);
        std::string sent;
        for (const auto& [name, value] : client.requests[0].headers) {
            if (name == "Authorization")
                sent = value;
        }
        EXPECT_EQ(sent, c.authorization);
    }
}

TEST(CalDavConnectionTest, JudgesEveryRedirectAgain)
{
    const struct {
        const char* name;
        const char* url;
        std::deque<HttpClient::Response> script;
        std::vector<std::string> sent;
        CalDavProblem problem;
        const char* finalUrl;
    } cases[] = {
        {"well-known to a path", "https://cal.example.com/.well-known/caldav", {redirect("/dav/"), answer(207)},
         {"https://cal.example.com/.well-known/caldav", "https://cal.example.com/dav/"}, CalDavProblem::None,
         "https://cal.example.com/dav/"},
        {"loopback", "http://localhost:5232/.well-known/caldav", {redirect("/"), answer(207)},
         {"http://localhost:5232/.well-known/caldav", "http://localhost:5232/"}, CalDavProblem::None,
         "http://localhost:5232/"},
        {"down to plain http", "https://cal.example.com/", {redirect("http://cal.example.com/dav/")},
         {"https://cal.example.com/"}, CalDavProblem::Insecure, "http://cal.example.com/dav/"},
        {"without a Location", "https://cal.example.com/", {redirect("")}, {"https://cal.example.com/"},
         CalDavProblem::Unexpected, "https://cal.example.com/"},
        {"in a loop", "https://cal.example.com/a", {redirect("/a")},
         std::vector<std::string>(CalDavConnection::maxRedirects + 1, "https://cal.example.com/a"),
         CalDavProblem::Unexpected, "https://cal.example.com/a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedClient client(c.script);
        CalDavConnection connection(client, "alice", "secret");
        const auto result = connection.send("PROPFIND", *Url::parse(c.url), {{"Depth", "0"}}, "<propfind/>");
        std::vector<std::string> sent;
        for (const auto& request : client.requests) {
            sent.push_back(request.url);
            EXPECT_EQ(request.method, "PROPFIND");
            EXPECT_EQ(request.body, "<propfind/>");
        }
        EXPECT_EQ(sent, c.sent);
        EXPECT_EQ(result.problem, c.problem);
        EXPECT_EQ(result.url.text(), c.finalUrl);
    }
}

// "href[status] ns:name=text ..." for each resource, DAV: as "D", CalDAV as "C".
std::string summary(const std::optional<MultiStatus>& multiStatus)
{
    if (!multiStatus)
        return "none";
    std::string out;
    for (const auto& resource : multiStatus->resources) {
        out += (out.empty() ? "" : " | ") + resource.href;
        if (resource.status)
            out += "[" + std::to_string(resource.status) + "]";
        for (const auto& property : resource.properties) {
            const std::string space = property.namespaceUri == DavNode::dav      ? "D"
                                      : property.namespaceUri == DavNode::caldav ? "C"
                                                                                 : "?";
            out += " " + space + ":" + property.name;
            if (!property.text().empty())
                out += "=" + property.text();
            for (const auto& child : property.children)
                out += " (" + std::string(child.namespaceUri == DavNode::caldav ? "C:" : "") + child.name + ")";
        }
    }
    return out;
}

TEST(MultiStatusTest, ReadsNamesByTheirNamespaceWhateverThePrefix)
{
    const struct {
        const char* body;
        const char* expected;
    } cases[] = {
        {R"(<multistatus xmlns="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav"><response><href>/a/</href><propstat><prop><resourcetype><collection/><C:calendar/></resourcetype><displayname> Work &amp; play </displayname></prop><status>HTTP/1.1 200 OK</status></propstat><propstat><prop><C:calendar-home-set/></prop><status>HTTP/1.1 404 Not Found</status></propstat></response></multistatus>)",
         "/a/ D:resourcetype (collection) (C:calendar) D:displayname=Work & play"},
        {R"(<?xml version="1.0"?><x:multistatus xmlns:x="DAV:" xmlns="urn:ietf:params:xml:ns:caldav"><x:response><x:href>/b/</x:href><x:propstat><x:prop><calendar-home-set><x:href>/h/</x:href></calendar-home-set></x:prop><x:status>HTTP/1.1 200 OK</x:status></x:propstat></x:response><x:response><x:href>/gone/</x:href><x:status>HTTP/1.1 404 Not Found</x:status></x:response></x:multistatus>)",
         "/b/ C:calendar-home-set (href) | /gone/[404]"},
        {R"(<d:multistatus xmlns:d="DAV:"><d:response><d:href>/c/</d:href><d:propstat><d:prop><getctag xmlns="http://calendarserver.org/ns/">7</getctag><d:displayname xmlns:d="urn:other">not DAV's</d:displayname></d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response></d:multistatus>)",
         "/c/ ?:getctag=7 ?:displayname=not DAV's"},
        {"<multistatus><response><href>/d/</href></response></multistatus>", "none"},
        {R"(<D:multistatus xmlns:D="DAV:"><D:response><Q:href>/e/</Q:href></D:response></D:multistatus>)", "none"},
        {"<D:multistatus xmlns:D=\"DAV:\"><D:response>", "none"},
        {"Redirected to /", "none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(summary(MultiStatus::read(c.body)), c.expected);
    }
}

} // namespace
