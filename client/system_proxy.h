// The proxy the current user's system settings name for a URL, so that the check and the
// downloads travel as the user's other programs do. The Internet settings of the user's registry
// give the static proxy (ProxyEnable, ProxyServer) and its bypass list (ProxyOverride, with
// "<local>" for plain host names and "<-loopback>" to send loopback addresses through the proxy
// too); WinHTTP gives automatic detection and configuration scripts. Anything that fails there
// falls back to the static settings, and with none of them the connection is direct.
#pragma once

#include <string>

struct ProxySettings {
    bool autoDetect = false;
    std::wstring autoConfigUrl;
    bool enabled = false;      // the static proxy is switched on; the next two are read only then
    std::wstring server;       // "host:port", or "http=host:port;https=host:port;socks=host:port"
    std::wstring bypass;       // entries separated by ";"
};

// The current user's settings, read now.
ProxySettings ReadProxySettings();

// The static proxy of the settings for the URL as libcurl takes it ("http://host:port",
// "socks4://host:port"); empty for a direct connection.
std::string StaticProxyFor(const ProxySettings& settings, const std::string& url);

struct ProxyChoice {
    std::string proxy;   // as libcurl takes it; empty: direct
    // What decided: "auto-detect", "script", "static" (the static settings, their bypass list
    // included) or "none" (no proxy is configured).
    const char* source;
};

// What the client uses for the URL: automatic detection or the configuration script when the
// settings ask for them and they give an answer, else the static proxy, else a direct connection.
ProxyChoice ChooseProxy(const std::string& url);

// Automatic detection runs once per process while it fails; tests that change the settings
// start afresh.
void ForgetProxyDetection();
