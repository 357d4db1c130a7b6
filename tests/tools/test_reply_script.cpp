// Reply scripts: what each key does to a route, rejected lines, and one script serving a check
// answer and a paced download through the server.
#include "reply_script.h"

#include "client_api.h"
#include "request_context.h"
#include "test_files.h"

#include <gtest/gtest.h>

// The script has three [reply] headers, so it yields exactly three routes. Blank lines and the
// lines starting with # or ; add nothing to them. Each key is then checked against the Route or
// Reply field it sets.
TEST(ReplyScriptTest, KeysFillTheRoute)
{
    TempFolder folder;
    // The four bytes include a NUL, so the package body checked below shows that body-file loads
    // binary content whole rather than stopping at the zero byte.
    ASSERT_TRUE(WriteFileBytes(folder.File(L"setup.exe"), {'M', 'Z', '\0', '!'}));
    const std::string script =
        "# a check and a package\n"
        "[reply]\n"
        "path = /api/check_update.php\n"
        "times = 2\n"
        "status = 302\n"
        "reason = Elsewhere\n"
        "header = X-One: 1\n"
        "location = http://127.0.0.1:$PORT/x\n"
        "body = a\\tb\\r\\n\\x41\\\\\n"
        "content-length = no\n"
        "\n"
        "; the package\n"
        "[reply]\n"
        "path = /files/*\n"
        "body-file = setup.exe\n"
        "chunk = 1%\n"
        "delay = 30\n"
        "ranges = if-range-ignored\n"
        "cut-after = 40%\n"
        "[reply]\n"
        "body-size = 1000\n"
        "content-length = 5000\n"
        "stall-after = request\n";
    std::vector<Route> routes;
    std::string error;
    // folder.path() is the base that body-file = setup.exe is resolved against. On failure the
    // streamed error names the rejected line.
    ASSERT_TRUE(ParseReplyScript(script, folder.path(), routes, error)) << error;
    ASSERT_EQ(3u, routes.size());

    const Route& check = routes[0];
    EXPECT_EQ("/api/check_update.php", check.path);
    EXPECT_EQ(2, check.times);
    EXPECT_EQ(302, check.reply.status);
    EXPECT_EQ("Elsewhere", check.reply.reason);
    // location becomes one more header, kept after the header line written before it. $PORT is
    // left as text by the parser; the last test shows the server putting the real port in its
    // place.
    EXPECT_EQ((std::vector<std::string>{"X-One: 1", "Location: http://127.0.0.1:$PORT/x"}), check.reply.headers);
    EXPECT_EQ("a\tb\r\nA\\", check.reply.body);
    EXPECT_FALSE(check.reply.sendLength);

    const Reply& package = routes[1].reply;
    EXPECT_EQ("/files/*", routes[1].path);
    EXPECT_EQ(std::string("MZ\0!", 4), package.body);
    // A chunk given as 1% is kept as the number 1 with a percent flag, not as a byte count.
    EXPECT_TRUE(package.chunk.percent);
    EXPECT_EQ(1u, package.chunk.value);
    EXPECT_EQ(30, package.delayMs);
    EXPECT_EQ(Reply::Ranges::HonourIgnoringIfRange, package.ranges);
    EXPECT_EQ(Reply::Ending::Cut, package.ending);
    EXPECT_FALSE(package.endBeforeReply);
    // cut-after = 40% is stored as a share resolved against a length: Of(1000) gives 40% of 1000 =
    // 400 bytes.
    EXPECT_EQ(400u, package.endAfter.Of(1000));

    const Route& rest = routes[2];
    // The third block names no path, so its route's path is "*".
    EXPECT_EQ("*", rest.path);
    EXPECT_EQ(1000u, rest.reply.generatedBytes);
    // The declared length (5000) may differ from the bytes generated (1000); the two are kept
    // apart.
    EXPECT_EQ(5000, rest.reply.declaredLength);
    EXPECT_EQ(Reply::Ending::Stall, rest.reply.ending);
    // stall-after = request sets both the Stall ending and endBeforeReply, unlike the package's
    // cut, which leaves endBeforeReply false.
    EXPECT_TRUE(rest.reply.endBeforeReply);
}

// Each case must fail with an error quoting "line N: " and the line as written; an empty script
// has no line to quote. The rejected values are: a non-number status, 42 (numeric but still
// refused), a percentage over 100, an unknown escape, \x with one hex digit, a header without a
// colon, an absent body-file, an unknown key, a line without '=', a negative cut and an unknown
// ranges word.
TEST(ReplyScriptTest, BadLinesAreRejectedWithTheirNumber)
{
    const struct {
        const char* script;
        const char* error;
    } cases[] = {
        {"", "no [reply] block"},
        {"path = /x\n", "line 1: path = /x"},
        {"[reply]\nstatus = abc\n", "line 2: status = abc"},
        {"[reply]\nstatus = 42\n", "line 2: status = 42"},
        {"[reply]\nchunk = 101%\n", "line 2: chunk = 101%"},
        {"[reply]\nbody = \\q\n", "line 2: body = \\q"},
        {"[reply]\nbody = \\x4\n", "line 2: body = \\x4"},
        {"[reply]\nheader = no colon\n", "line 2: header = no colon"},
        {"[reply]\nbody-file = missing.bin\n", "line 2: body-file = missing.bin"},
        {"[reply]\nunknown = 1\n", "line 2: unknown = 1"},
        {"[reply]\njust text\n", "line 2: just text"},
        {"[reply]\ncut-after = -5\n", "line 2: cut-after = -5"},
        {"[reply]\nranges = sometimes\n", "line 2: ranges = sometimes"},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        // routes starts with one element. This shows that a failed parse leaves the output vector
        // as it was, neither cleared nor partly filled.
        std::vector<Route> routes(1);
        std::string error;
        EXPECT_FALSE(ParseReplyScript(c.script, folder.path(), routes, error)) << c.script;
        EXPECT_EQ(c.error, error);
        EXPECT_EQ(1u, routes.size());  // left as it was
    }
}

// The two /files/setup.exe routes share a path. The first has times = 1, so it answers once and
// the next request for that path falls through to the paced route (10% chunks, 20 ms apart).
TEST(ReplyScriptTest, OneScriptServesTheCheckAndThePackage)
{
    const std::string script =
        "[reply]\n"
        "path = /api/check_update.php\n"
        "body = {\"file_32\":\"http://127.0.0.1:$PORT/files/setup.exe\"}\n"
        "[reply]\n"
        "path = /files/setup.exe\n"
        "times = 1\n"
        "body-size = 10000\n"
        "cut-after = 40%\n"
        "[reply]\n"
        "path = /files/setup.exe\n"
        "body-size = 10000\n"
        "chunk = 10%\n"
        "delay = 20\n";
    std::vector<Route> routes;
    std::string error;
    ASSERT_TRUE(ParseReplyScript(script, L".", routes, error)) << error;
    ClientAPI::Get();  // libcurl's global init
    TestServer server(routes);
    ASSERT_TRUE(server.Start());

    auto get = [&](const std::string& path, std::string& body) {
        RequestContext context;
        context.Open(server.BaseUrl() + path);
        return context.GetToMemory(body);
    };
    std::string body;
    ASSERT_EQ(0, get("/api/check_update.php?aut=1", body));
    // The $PORT in the body comes back as the server's actual port.
    EXPECT_EQ("{\"file_32\":\"http://127.0.0.1:" + std::to_string(server.Port()) + "/files/setup.exe\"}", body);
    // cut-after = 40% of 10000 ends the body after 4000 bytes, which libcurl reports as a partial
    // file.
    EXPECT_EQ(CURLE_PARTIAL_FILE, get("/files/setup.exe", body));  // the first attempt is cut
    ASSERT_EQ(0, get("/files/setup.exe", body));                   // the retry completes
    // A body-size reply is generated as PatternBytes from offset 0, so the full 10000 bytes can be
    // compared exactly.
    EXPECT_TRUE(body == PatternBytes(0, 10000));
    // No route matches /other, and RequestContext turns the server's 404 into kNotOk.
    EXPECT_EQ(RequestContext::kNotOk, get("/other", body));  // no route: 404
    std::vector<RecordedRequest> requests = server.Requests();
    // Every request is recorded, the unmatched one included, with the query kept apart from the
    // path.
    ASSERT_EQ(4u, requests.size());
    EXPECT_EQ("/api/check_update.php", requests[0].Path());
    EXPECT_EQ("aut=1", requests[0].Query());
}
