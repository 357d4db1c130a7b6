// Small ZIP archives built in memory for the skin package tests: each member stored or deflated
// under exactly the name bytes given.
#pragma once

#include <string>
#include <vector>

struct ZipMember {
    std::string name;  // bytes as stored in the archive
    std::string data;
    bool deflate;
};

std::vector<unsigned char> BuildZip(const std::vector<ZipMember>& members);
