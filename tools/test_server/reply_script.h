// Reply scripts for the test update server: text files of [reply] blocks, each one Route.
//
//   # comment lines start with "#" or ";"
//   [reply]
//   path = /api/check_update.php      exact path, "*" for any, "/files/*" for a prefix
//   times = 1                         answers this many requests, then the next block matches
//   status = 200                      reason = text overrides the usual phrase
//   header = X-Name: value            repeatable, in order; location = URL adds "Location: URL"
//   body = {"file_32":"http://127.0.0.1:$PORT/files/setup.exe"}
//                                     escapes \n \r \t \\ \xHH; $PORT becomes the listening port
//   body-file = setup.exe             relative to the script's folder
//   body-size = 268435456             generated pattern bytes instead of a literal body
//   content-length = yes | no | N     no: the body ends when the connection closes; N: claimed
//   chunk = 1%  and  delay = 40       send the body in pieces (bytes or % of the body), pausing
//                                     delay milliseconds between them
//   ranges = honour | ignore          "Range: bytes=N-": 206 from N unless If-Range names another
//            | if-range-ignored       validator than the reply's ETag/Last-Modified header (then 200);
//            | 416 | misfit           206 whatever If-Range says; always 416; a 206 of the whole body
//   cut-after = 40% | N | request     close at that offset of the body (request: before replying)
//   stall-after = 0 | N% | request   send that much, then hold the connection open silently
//
// A check answer and a paced package download fit in one script: one block per path.
#pragma once

#include "test_server.h"

#include <string>
#include <vector>

// Parses the script text; files named by body-file are read from folder. On failure error names
// the line and routes is left as it was.
bool ParseReplyScript(const std::string& text, const std::wstring& folder, std::vector<Route>& routes,
                      std::string& error);

// Reads and parses a script file.
bool LoadReplyScript(const std::wstring& path, std::vector<Route>& routes, std::string& error);
