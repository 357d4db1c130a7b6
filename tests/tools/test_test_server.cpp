// The test server's own promises that the other tests lean on: it stops while a peer holds it up.
#include "test_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace {

// A client that asks for a large body and then reads nothing: the server's sends fill the
// connection's window and would block there.
SOCKET ConnectAndRequestWithoutReading(unsigned short port)
{
    SOCKET socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (socket == INVALID_SOCKET || connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
        return INVALID_SOCKET;
    static const char kRequest[] = "GET /big HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    send(socket, kRequest, sizeof(kRequest) - 1, 0);
    return socket;
}

}  // namespace

TEST(TestServerTest, StopsWhileAPeerReadsNothing)
{
    WSADATA winsock;
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &winsock), 0);  // the peer's own, outliving the server's
    Route big;
    big.reply.generatedBytes = 256ull << 20;
    TestServer server({big});
    ASSERT_TRUE(server.Start());
    SOCKET peer = ConnectAndRequestWithoutReading(server.Port());
    ASSERT_NE(peer, INVALID_SOCKET);
    ASSERT_TRUE(server.WaitForRequests(1, 20000));
    // The window is full once the count stops growing well short of the body.
    uint64_t last = ~0ull;
    for (int i = 0; i < 200 && server.BodyBytesSent() != last; ++i) {
        last = server.BodyBytesSent();
        Sleep(50);
    }
    ASSERT_LT(server.BodyBytesSent(), big.reply.generatedBytes);

    auto stopped = std::async(std::launch::async, [&] { server.Stop(); });
    bool stoppedInTime = stopped.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    closesocket(peer);  // lets a stuck Stop() end, so that a failure is reported rather than hung
    EXPECT_TRUE(stoppedInTime) << "Stop() waited on a peer that reads nothing";
    stopped.wait();
    WSACleanup();
}
