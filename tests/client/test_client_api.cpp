// The service operations the update application does not use, each against the test server:
// request shape and status mapping.
#include "client_api.h"
#include "service_fixture.h"

#include "ansi_text.h"
#include "critical_section.h"
#include "scoped_handle.h"

#include <json/value.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

// One fixed identity; its fields turn into the query in kIdentityQuery.
ClientIdentity SomeIdentity()
{
    ClientIdentity identity;
    identity.mid = L"11";
    identity.aut = L"ab";
    identity.cid = 6000;
    identity.ver = L"2.0.51.2510";
    identity.pmid = L"7";
    identity.mcn = 2;
    return identity;
}

// The identity's six fields in name order, each as name=value joined with &: aut comes first and
// ver last.
const char kIdentityQuery[] = "aut=ab&cid=6000&mcn=2&mid=11&pmid=7&ver=2.0.51.2510";

}  // namespace

using ClientApiTest = ServiceTest;

// The singletons' first use may come from several threads at once (the window's worker and the
// user-interface thread): exactly one instance is made, and every caller gets it.
TEST(SingletonTest, ConcurrentFirstUseMakesOneInstance)
{
    struct Instance {
        int value = 42;
    };
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        // Fresh state for each round, so each of the 20 rounds is a new first use.
        std::atomic<Instance*> instance{nullptr};
        CriticalSection lock;
        std::atomic<int> made{0};
        // A manual-reset event: one SetEvent releases all eight threads together, and they race
        // into the first use.
        ScopedHandle go(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        ASSERT_TRUE(go);
        struct Caller {
            std::thread thread;
            Instance* got = nullptr;
        };
        std::vector<Caller> callers(8);
        for (Caller& caller : callers) {
            // Each thread captures its own Caller by reference. The vector is not resized after
            // this loop, so the reference stays valid.
            caller.thread = std::thread([&] {
                WaitForSingleObject(go.get(), 10000);
                // Every caller asks for the same slot under the same lock, and made counts how
                // often the factory ran.
                caller.got = &GetOrCreateLocked(instance, lock, [&] {
                    ++made;
                    Sleep(5);  // widens the window in which a second creation would start
                    return new Instance;
                });
            });
        }
        SetEvent(go.get());
        for (Caller& caller : callers)
            caller.thread.join();
        // Exactly one creation across eight callers, and each caller got the address that ended up
        // stored.
        EXPECT_EQ(1, made.load());
        for (const Caller& caller : callers) {
            EXPECT_EQ(instance.load(), caller.got);
        }
        ASSERT_NE(nullptr, instance.load());
        EXPECT_EQ(42, instance.load()->value);
        // The test owns the instance and deletes it before the next round.
        delete instance.load();
    }
    // The real service singleton also hands out one object.
    EXPECT_EQ(&ClientAPI::Get(), &ClientAPI::Get());
}

TEST_F(ClientApiTest, OperationsThatReadRet)
{
    // Each operation against the same answers; ret and the JSON rules give the status.
    TempFolder folder;
    // The upload operation needs a real file to send, so three bytes are written.
    std::wstring file = folder.File(L"feedback.log");
    ASSERT_TRUE(WriteFileBytes(file, {'l', 'o', 'g'}));
    // Each answer gives the same status from all three operations. An integer ret is returned as
    // it is. A missing or non-integer ret, or a root that is null, an array or not JSON, gives the
    // data error. An HTTP error status gives the network error even when the body holds ret 0.
    const struct {
        const char* name;
        Reply reply;
        int status;
    } answers[] = {
        {"ret 0", Body(R"({"ret":0,"value":[]})"), 0},
        {"server's own ret", Body(R"({"ret":17})"), 17},
        {"no ret", Body(R"({"value":[]})"), ClientAPI_Error_Data},
        {"ret as text", Body(R"({"ret":"0"})"), ClientAPI_Error_Data},
        {"null root", Body("null"), ClientAPI_Error_Data},
        {"array root", Body("[0]"), ClientAPI_Error_Data},
        {"not JSON", Body("ret=0"), ClientAPI_Error_Data},
        {"status 500", Body(R"({"ret":0})", 500), ClientAPI_Error_Net},
    };
    // One map is reused across the cases; only the status is checked here.
    std::map<std::wstring, std::wstring> domains;
    for (const auto& a : answers) {
        SCOPED_TRACE(a.name);
        Serve(a.reply);
        EXPECT_EQ(a.status, ClientAPI::Get().GetDomainList(Url("/domains"), domains));
        EXPECT_EQ(a.status, ClientAPI::Get().SubmitFeedback(Url("/feedback"), L"c", L"k"));
        EXPECT_EQ(a.status, ClientAPI::Get().UploadFeedbackFile(Url("/upload"), file, FeedbackFileFields()));
    }
}

TEST_F(ClientApiTest, DomainListFillsTheMap)
{
    // Each value entry maps its domain to its id.
    Serve(Body(R"({"ret":0,"value":[{"domain":"a.example","id":"1"},{"domain":"b.example","id":"2"}]})"));
    std::map<std::wstring, std::wstring> domains;
    ASSERT_EQ(0, ClientAPI::Get().GetDomainList(Url("/domains"), domains));
    EXPECT_EQ((std::map<std::wstring, std::wstring>{{L"a.example", L"1"}, {L"b.example", L"2"}}), domains);
    RecordedRequest request = LastRequest();
    EXPECT_EQ("POST", request.method);
    // The list request is a POST with an empty body.
    EXPECT_EQ("", request.body);

    Serve(Body(R"({"ret":0,"value":[{"domain":"a.example","id":3}]})"));  // an id must be text
    EXPECT_EQ(ClientAPI_Error_Data, ClientAPI::Get().GetDomainList(Url("/domains"), domains));
    EXPECT_EQ(2u, domains.size());  // untouched
}

TEST_F(ClientApiTest, FeedbackPostsItsJsonObject)
{
    Serve(Body(R"({"ret":0})"));
    ASSERT_EQ(0, ClientAPI::Get().SubmitFeedback(Url("/feedback"), L"it \"broke\"", L"qq 123"));
    // The quotes inside the content come out escaped, and the two values go under content and
    // contract, in that order.
    EXPECT_EQ(R"({"content":"it \"broke\"","contract":"qq 123"})", LastRequest().body);
}

TEST_F(ClientApiTest, FeedbackFileCarriesItsHeaderLines)
{
    TempFolder folder;
    std::wstring file = folder.File(L"big.log");
    std::string bytes = PatternBytes(0, 3000);  // large enough for libcurl to ask for a 100 Continue
    ASSERT_TRUE(WriteFileBytes(file, std::vector<char>(bytes.begin(), bytes.end())));
    Serve(Body(R"({"ret":0})"));
    FeedbackFileFields fields;
    fields.uid = L"u1";
    // A CR LF inside a field value must not start a header line of its own.
    fields.content = L"line one\r\nInjected: yes";
    fields.contract = L"mail";
    fields.osVersion = L"6.1";
    fields.ieVersion = L"8";
    ASSERT_EQ(0, ClientAPI::Get().UploadFeedbackFile(Url("/upload"), file, fields));

    RecordedRequest request = LastRequest();
    EXPECT_EQ("POST", request.method);
    // The whole file arrives as the body, byte for byte.
    EXPECT_TRUE(request.body == bytes);
    // The line break in content becomes two spaces. client-version comes from the client's own
    // version, not from fields.
    const std::vector<std::string> extra = {"uid: u1", "content: line one  Injected: yes", "contract: mail",
                                            "client-version: 2.0.51.2510", "os-version: 6.1", "ie-version: 8"};
    // The search starts at the client's last standard header line, and each later search resumes
    // at the previous match. So the six lines must follow those headers and appear in this order.
    auto at = std::find(request.headerLines.begin(), request.headerLines.end(), ClientHeaderLines().back());
    for (const std::string& line : extra) {
        at = std::find(at, request.headerLines.end(), line);
        EXPECT_NE(request.headerLines.end(), at) << line;
    }
    // No header named Injected, so the line break did not split the value.
    EXPECT_FALSE(request.Header("Injected"));

    // Cleared so the count below sees only the failed attempt's requests.
    server.ClearRequests();
    EXPECT_EQ(ClientAPI_Error_Data,
              ClientAPI::Get().UploadFeedbackFile(Url("/upload"), folder.File(L"missing.log"), fields));
    // A missing file fails with the data error before anything is sent.
    EXPECT_EQ(0u, server.RequestCount());
}

TEST_F(ClientApiTest, InstallReportSendsTheFieldsOfItsKind)
{
    Serve(Body("ignored"));
    // Kinds 0 to 3, 5 and 8 add their own parameters; 4, -1 and 40 add none.
    const struct {
        int kind;
        std::map<std::string, std::string> extra;  // the kind-specific parameters
    } cases[] = {
        {0, {{"stu", "S"}}}, {1, {{"stu", "S"}}}, {2, {{"idate", "I"}}}, {3, {{"pver", "P"}}}, {4, {}},
        {5, {{"pver", "P"}}}, {8, {{"stu", "S"}, {"ext", "E"}}}, {-1, {}}, {40, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        InstallReport report;
        report.kind = c.kind;
        report.osver = L"6.1";
        report.date = L"20240101";
        report.stu = L"S";
        report.idate = L"I";
        report.pver = L"P";
        report.ext = L"E";
        // The answer's body is not JSON, yet the result is 0, so this report does not read ret.
        ASSERT_EQ(0, ClientAPI::Get().ReportInstall(Url("/report?"), SomeIdentity(), report));
        RecordedRequest request = LastRequest();
        EXPECT_EQ("GET", request.method);
        // Parameters sent for every kind; osbit, iever and dispix go out with empty values.
        std::map<std::string, std::string> parameters = {
            {"aut", "ab"}, {"cid", "6000"}, {"ver", "2.0.51.2510"}, {"pmid", "7"}, {"mcn", "2"}, {"mid", "11"},
            {"osver", "6.1"}, {"osbit", ""}, {"iever", ""}, {"dispix", ""}, {"date", "20240101"},
            {"install", std::to_string(c.kind)}};
        parameters.insert(c.extra.begin(), c.extra.end());
        // Built in the map's name order, each pair followed by & with the last & dropped. For kind
        // 4 the target starts /report?aut=ab&cid=6000&date=20240101&dispix=&iever=&install=4.
        std::string expected = "/report?";
        for (const auto& parameter : parameters)  // in name order
            expected += parameter.first + "=" + parameter.second + "&";
        expected.pop_back();
        EXPECT_EQ(expected, request.target);
    }
}

TEST_F(ClientApiTest, IdentityReports)
{
    Serve(Body("whatever the server says"));
    ClientAPI& api = ClientAPI::Get();
    ClientIdentity who = SomeIdentity();
    Json::Value value(Json::objectValue);
    value["a"] = 1;
    // The calls run while the array is initialised, element by element, so the server records the
    // requests in the same order as the cases. The error list's errlist sits between cid and mcn
    // by name order, and the encoded report's body is the Base64 of the compact JSON text.
    const struct {
        const char* name;
        int result;
        const char* method;
        std::string target;
        std::string body;
    } cases[] = {
        {"post identity", api.PostIdentityReport(Url("/r9?"), who, L"free text"), "POST",
         std::string("/r9?") + kIdentityQuery, "free text"},
        {"post encoded", api.PostEncodedReport(Url("/r10?"), who, value), "POST", std::string("/r10?") + kIdentityQuery,
         Base64Encode(R"({"a":1})")},
        {"get identity", api.GetIdentityReport(Url("/r11?"), who), "GET", std::string("/r11?") + kIdentityQuery, ""},
        {"error list", api.ReportErrorList(Url("/r12?"), who, L"3,5"), "GET",
         "/r12?aut=ab&cid=6000&errlist=3,5&mcn=2&mid=11&pmid=7&ver=2.0.51.2510", ""},
        {"get identity again", api.GetIdentityReportAgain(Url("/r13?"), who), "GET",
         std::string("/r13?") + kIdentityQuery, ""},
        {"post text", api.PostText(Url("/r14"), L"body"), "POST", "/r14", "body"},
    };
    // Six cases, so exactly six requests must have arrived.
    std::vector<RecordedRequest> requests = server.Requests();
    ASSERT_EQ(std::size(cases), requests.size());
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(0, cases[i].result);
        EXPECT_EQ(cases[i].method, requests[i].method);
        EXPECT_EQ(cases[i].target, requests[i].target);
        EXPECT_EQ(cases[i].body, requests[i].body);
    }

    // A server error status, here 503, gives the network error for both a GET and a POST.
    Serve(Body("", 503));
    EXPECT_EQ(ClientAPI_Error_Net, api.GetIdentityReport(Url("/r11?"), who));
    EXPECT_EQ(ClientAPI_Error_Net, api.PostText(Url("/r14"), L"body"));
}

TEST_F(ClientApiTest, FetchTextReturnsTheBody)
{
    std::wstring text = L"unchanged";
    // The body is sent as ANSI bytes and read back as wide text, so the non-ASCII letter must
    // survive the round trip.
    Serve(Body(WideToAnsi(L"na\u00efve")));
    ASSERT_EQ(0, ClientAPI::Get().FetchText(Url("/t"), text));
    EXPECT_EQ(L"na\u00efve", text);
    EXPECT_EQ("GET", LastRequest().method);

    Serve(Body("not found", 404));
    text = L"unchanged";
    EXPECT_EQ(ClientAPI_Error_Net, ClientAPI::Get().FetchText(Url("/t"), text));
    // On failure the output string keeps its earlier content.
    EXPECT_EQ(L"unchanged", text);
}

TEST(Base64Test, Rfc4648Vectors)
{
    // One leftover input byte gives two characters and "=="; two give three characters and "=";
    // the empty input gives nothing.
    const struct {
        const char *plain, *encoded;
    } cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"}, {"\xff\xfe\xfd", "//79"},
    };
    // In the last vector, the 24 bits of 0xff 0xfe 0xfd split into the 6-bit values 63, 63, 59 and
    // 61, which encode as "//79". Bytes above 0x7f must be taken as unsigned.
    for (const auto& c : cases)
        EXPECT_EQ(c.encoded, Base64Encode(c.plain)) << c.plain;
}
