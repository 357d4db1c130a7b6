// Fixture for tests that talk to the loopback test update server: a fresh server per test, short
// transfer limits, and the product key's identity values put back afterwards.
#pragma once

#include "client_api.h"
#include "registry_key.h"
#include "request_context.h"
#include "test_files.h"
#include "test_server.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClientAPI::Get();  // libcurl's global init
        TransferLimits limits;
        limits.connectTimeoutMs = 3000;
        limits.lowSpeedSeconds = 1;
        limits.silentRetryDelayMs = 50;
        SetTransferLimits(limits);
        ASSERT_TRUE(server.Start());
    }
    void TearDown() override
    {
        server.Stop();
        SetTransferLimits(TransferLimits());
    }

    // One route answering every path.
    void Serve(const Reply& reply)
    {
        Route route;
        route.reply = reply;
        server.SetRoutes({route});
    }
    static Reply Body(const std::string& body, int status = 200)
    {
        Reply reply;
        reply.status = status;
        reply.body = body;
        return reply;
    }
    std::string Url(const std::string& path) const { return server.BaseUrl() + path; }
    std::wstring WideUrl(const std::string& path) const
    {
        std::string url = Url(path);
        return std::wstring(url.begin(), url.end());
    }
    RecordedRequest LastRequest() const
    {
        std::vector<RecordedRequest> requests = server.Requests();
        return requests.empty() ? RecordedRequest() : requests.back();
    }

    TestServer server;

private:
    SavedRegistryValue saved_[5] = {
        {HKEY_LOCAL_MACHINE, kProductKeyPath, L"mid", KEY_WOW64_32KEY},
        {HKEY_LOCAL_MACHINE, kProductKeyPath, L"pmid", KEY_WOW64_32KEY},
        {HKEY_LOCAL_MACHINE, kProductKeyPath, L"mcn", KEY_WOW64_32KEY},
        {HKEY_LOCAL_MACHINE, kProductKeyPath, L"aut", KEY_WOW64_32KEY},
        {HKEY_LOCAL_MACHINE, kProductKeyPath, L"code", KEY_WOW64_32KEY},
    };
};

// Header lines the client itself adds to the in-memory transfers, in order.
inline const std::vector<std::string>& ClientHeaderLines()
{
    static const std::vector<std::string> lines = {
        "User-Agent: Quarrow PC Client/1.0",
        "Accept: text/html, application/xml;q=0.9, application/xhtml+xml, */*",
        "Accept-Charset: GB2312,utf-8;q=0.7,*;q=0.7",
        "Accept-Language: zh-cn,zh;q=0.5",
        "Content-Type: application/x-www-form-urlencoded;charset=UTF-8",
        "Connection: Keep-Alive",
    };
    return lines;
}
