// Reading the update server's JSON answers: jsoncpp's reader in its default mode (comments
// allowed, any root) and the text rules every answer field follows.
#pragma once

#include <json/value.h>

#include <string>

// False when the text does not parse; errors raised inside the reader are caught here.
bool ParseAnswer(const std::string& response, Json::Value& root);

// A member read as text: missing or null is empty, booleans are "true"/"false", a string is
// converted from the ANSI code page. False for a number, array or object (the answer is spoiled).
bool AnswerText(const Json::Value& object, const char* name, std::wstring& text);

// A member's bytes as the answer carried them (no code-page conversion), for text that is signed:
// missing or null is empty. False for any other type than a string.
bool AnswerBytes(const Json::Value& object, const char* name, std::string& bytes);

// The ret member of answers that carry one. False when it is missing or not an integer.
bool AnswerRet(const Json::Value& object, int& ret);
