// The JSON bodies the client posts (feedback, encoded reports): compact text, written without
// jsoncpp's stream writer, which would link the standard streams into the program.
#pragma once

#include <json/value.h>

#include <string>

// The value as jsoncpp's StreamWriterBuilder writes it with no indentation and emitUTF8 on: no
// white space, members in the value's order, bytes of 0x80 and above passed through unescaped,
// numbers in the library's own form. Comments attached to values are not written.
std::string CompactJson(const Json::Value& value);
