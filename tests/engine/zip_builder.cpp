// In-memory ZIP writer for tests; see zip_builder.h.
#include "zip_builder.h"

#include <zlib.h>

#include <cstdint>

namespace {

// Writes the low 16 bits, least significant byte first, which is the byte order of every ZIP
// field; 0x12345 comes out as 45 23.
void Put16(std::vector<unsigned char>& out, uint32_t value)
{
    out.push_back(static_cast<unsigned char>(value));
    out.push_back(static_cast<unsigned char>(value >> 8));
}

void Put32(std::vector<unsigned char>& out, uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

void PutBytes(std::vector<unsigned char>& out, const std::string& bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

// Negative window bits make zlib write a raw deflate stream with no zlib header or trailer, the
// form ZIP method 8 stores. deflateBound sizes the buffer for the whole input, so one Z_FINISH
// call ends the stream, and the string is then cut to total_out.
std::string RawDeflate(const std::string& data)
{
    z_stream z = {};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(&out[0]);
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

}  // namespace

std::vector<unsigned char> BuildZip(const std::vector<ZipMember>& members)
{
    // Month and day are in the low bits, and the year sits above bit 9. Both local and central
    // headers share these timestamps.
    const uint32_t dosTime = 0, dosDate = (45 << 9) | (1 << 5) | 1;  // 2025-01-01
    std::vector<unsigned char> out, central;
    for (const ZipMember& m : members) {
        std::string packed = m.deflate ? RawDeflate(m.data) : m.data;
        // The CRC covers the original bytes whether the member is stored or deflated.
        uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(m.data.data()), static_cast<uInt>(m.data.size()));
        // The offset is taken before the local header is written, so the central entry points at
        // the header's first byte.
        uint32_t offset = static_cast<uint32_t>(out.size());
        uint32_t method = m.deflate ? Z_DEFLATED : 0;

        // The local file header is followed by the name and the packed bytes. Sizes are 32-bit and
        // there are no ZIP64 records.
        Put32(out, 0x04034b50);
        Put16(out, 20);
        Put16(out, 0);
        Put16(out, method);
        Put16(out, dosTime);
        Put16(out, dosDate);
        Put32(out, crc);
        // The packed size comes first and the original size second. For a stored member the two
        // are equal.
        Put32(out, static_cast<uint32_t>(packed.size()));
        Put32(out, static_cast<uint32_t>(m.data.size()));
        Put16(out, static_cast<uint32_t>(m.name.size()));
        Put16(out, 0);
        PutBytes(out, m.name);
        PutBytes(out, packed);

        // The central entry repeats the local fields and adds comment length, disk, attributes and
        // the local header offset. It collects in its own buffer until every member is written.
        Put32(central, 0x02014b50);
        Put16(central, 20);
        Put16(central, 20);
        Put16(central, 0);
        Put16(central, method);
        Put16(central, dosTime);
        Put16(central, dosDate);
        Put32(central, crc);
        Put32(central, static_cast<uint32_t>(packed.size()));
        Put32(central, static_cast<uint32_t>(m.data.size()));
        Put16(central, static_cast<uint32_t>(m.name.size()));
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put32(central, 0);
        Put32(central, offset);
        PutBytes(central, m.name);
    }
    // This is where the first central entry will begin, because central is appended right after
    // the last member's data.
    uint32_t centralOffset = static_cast<uint32_t>(out.size());
    out.insert(out.end(), central.begin(), central.end());
    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    // These are the entry count on this disk and the total entry count. They are the same for a
    // single-disk archive and limited to 16 bits.
    Put16(out, static_cast<uint32_t>(members.size()));
    Put16(out, static_cast<uint32_t>(members.size()));
    Put32(out, static_cast<uint32_t>(central.size()));
    Put32(out, centralOffset);
    Put16(out, 0);
    return out;
}
