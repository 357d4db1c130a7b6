// TestServer's forward-proxy mode: relaying a request to its origin, and CONNECT tunnels.
#include "test_server.h"

#include <ws2tcpip.h>

namespace {

// Both error replies declare an empty body and close the connection, so a client reads nothing
// past the head.
const char kBadGateway[] = "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
const char kBadRequest[] = "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
// The tunnel reply ends its head at once; every byte after it is relayed untouched by Pump.
const char kTunnelOpen[] = "HTTP/1.1 200 Connection established\r\n\r\n";

// Tries the resolved addresses in the order getaddrinfo returns them until one connects. Returns
// INVALID_SOCKET when the name does not resolve or no address connects; otherwise the caller owns
// the connected socket.
SOCKET ConnectTo(const std::string& host, const std::string& port)
{
    addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0)
        return INVALID_SOCKET;
    SOCKET origin = INVALID_SOCKET;
    for (addrinfo* entry = found; entry && origin == INVALID_SOCKET; entry = entry->ai_next) {
        origin = socket(entry->ai_family, entry->ai_socktype, entry->ai_protocol);
        if (origin != INVALID_SOCKET && connect(origin, entry->ai_addr, static_cast<int>(entry->ai_addrlen)) != 0) {
            closesocket(origin);
            origin = INVALID_SOCKET;
        }
    }
    freeaddrinfo(found);
    return origin;
}

// "host:port" (or "[v6]:port") split; the port is the default when missing.
void SplitAuthority(const std::string& authority, const char* defaultPort, std::string& host, std::string& port)
{
    // The last colon separates a port only when it follows the last ']'. "[::1]" keeps the default
    // port and "[::1]:8080" gives 8080; both end as host "::1" once the brackets are stripped.
    size_t colon = authority.rfind(':');
    size_t bracket = authority.rfind(']');
    if (colon == std::string::npos || (bracket != std::string::npos && colon < bracket)) {
        host = authority;
        port = defaultPort;
    } else {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
    }
    if (host.size() > 1 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
}

}  // namespace

int TestServer::Relay(SOCKET client, const RecordedRequest& request)
{
    const bool tunnel = request.method == "CONNECT";
    static const std::string kScheme = "http://";
    std::string authority, path;
    if (tunnel) {
        authority = request.target;
    } else if (request.target.compare(0, kScheme.size(), kScheme) == 0) {
        size_t slash = request.target.find('/', kScheme.size());
        authority = request.target.substr(kScheme.size(), slash == std::string::npos ? std::string::npos
                                                                                     : slash - kScheme.size());
        path = slash == std::string::npos ? "/" : request.target.substr(slash);
    } else {
        SendAll(client, kBadRequest, sizeof(kBadRequest) - 1);
        CloseGracefully(client);
        return 400;
    }
    std::string host, port;
    SplitAuthority(authority, tunnel ? "443" : "80", host, port);
    SOCKET origin = ConnectTo(host, port);
    if (origin == INVALID_SOCKET) {
        SendAll(client, kBadGateway, sizeof(kBadGateway) - 1);
        CloseGracefully(client);
        return 502;
    }
    bool sent;
    if (tunnel) {
        sent = SendAll(client, kTunnelOpen, sizeof(kTunnelOpen) - 1);
    } else {
        // The request line in origin form, then the head and body exactly as they came.
        std::string relayed = request.method + " " + path + " " + request.version +
                              request.raw.substr(request.raw.find("\r\n"));
        sent = SendAll(origin, relayed.data(), relayed.size());
    }
    // Bytes then flow both ways until one side stops. Whatever happens, the origin socket is
    // closed here and the client is closed gracefully.
    if (sent)
        Pump(client, origin);
    closesocket(origin);
    CloseGracefully(client);
    // This status is what the observer reports: 200 for any request that reached an origin,
    // whatever the origin answered.
    return 200;
}

void TestServer::Pump(SOCKET client, SOCKET origin)
{
    char buffer[65536];
    while (!stopping_) {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(client, &readable);
        FD_SET(origin, &readable);
        // select waits at most 100 ms, so stopping_ is checked again at least that often. A
        // timeout leaves both sockets unset and the loop goes round again.
        timeval timeout = {0, 100 * 1000};
        int ready = select(0, &readable, nullptr, nullptr, &timeout);
        if (ready < 0)
            return;
        for (SOCKET from : {client, origin}) {
            if (!FD_ISSET(from, &readable))
                continue;
            int received = recv(from, buffer, sizeof(buffer), 0);
            if (received <= 0 || !SendAll(from == client ? origin : client, buffer, static_cast<size_t>(received)))
                return;  // one side is done: the exchange is over
        }
    }
}
