// Identity values; see identity.h.
#include "identity.h"

#include "query_builder.h"

#include "ansi_text.h"
#include "client_config.h"
#include "critical_section.h"
#include "scoped_handle.h"
#include "wmi_query_helper.h"

#include <windows.h>
#include <iphlpapi.h>
#include <objbase.h>

#include <atomic>
#include <cstdio>
#include <vector>

const wchar_t kAutSuffix[] = L"Vexor.net7391";

namespace {

CriticalSection g_storeLock;
std::atomic<IdentityStore*> g_store{nullptr};

const wchar_t kAdapterQuery[] =
    L"SELECT * FROM Win32_NetworkAdapter WHERE ((MACAddress Is Not NULL) AND (Manufacturer <> 'Microsoft'))";

// False when the WMI query fails; the addresses come from adapters that report a MAC address and
// whose Manufacturer is not Microsoft.
bool InstrumentationAddresses(std::vector<std::wstring>& addresses)
{
    WmiQueryHelper wmi;
    return wmi.Query(kAdapterQuery, L"MACAddress", addresses);
}

GUID NewGuid()
{
    GUID guid = {};
    CoCreateGuid(&guid);
    return guid;
}

std::wstring SubstituteMacText(const MachineIdSources& sources)
{
    std::vector<std::wstring> addresses;
    // Only the first instrumentation address is used; a failed query or an empty list falls back
    // to a new GUID's text.
    if (sources.instrumentationAddresses(addresses) && !addresses.empty())
        return addresses.front();
    return GuidText(sources.newGuid());
}

}  // namespace

uint32_t IdentityHash(const std::wstring& text)
{
    uint32_t h = 0;
    for (wchar_t c : text) {
        // Each code unit enters the low bits after a four-bit shift: for "AB", h becomes 0x41,
        // then 0x410 + 0x42 = 0x452, and g stays 0 while bits 28..31 are clear.
        h = (h << 4) + static_cast<uint16_t>(c);
        uint32_t g = h & 0xF0000000u;
        if (g != 0) {
            // Arithmetic shift of the signed value: with bit 31 set, bits 8..31 of the mask are ones.
            uint32_t mask = (g & 0x80000000u) ? ((g >> 24) | 0xFFFFFF00u) : (g >> 24);
            h ^= mask;
            // Clearing bits 28..31 keeps h below 0x10000000, so the decimal candidate has at most
            // nine digits.
            h &= 0x0FFFFFFFu;
        }
    }
    return h;
}

std::wstring MacAddressText()
{
    // Room for a few adapters first: the size query is a call of its own, and needed only when
    // the list is longer.
    ULONG size = 8 * sizeof(IP_ADAPTER_INFO);
    std::vector<unsigned char> buffer(size, 0);
    // On ERROR_BUFFER_OVERFLOW the call sets size to what the list needs, and the second call uses
    // that size; any result other than success gives empty text.
    DWORD result = GetAdaptersInfo(reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data()), &size);
    if (result == ERROR_BUFFER_OVERFLOW && size >= sizeof(IP_ADAPTER_INFO)) {
        buffer.assign(size, 0);
        result = GetAdaptersInfo(reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data()), &size);
    }
    if (result != ERROR_SUCCESS)
        return std::wstring();
    auto* adapters = reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data());
    // Only the first adapter in the list is used, printed as six bytes.
    const BYTE* a = adapters->Address;
    wchar_t text[13] = {};
    swprintf(text, 13, L"%02X%02X%02X%02X%02X%02X", a[0], a[1], a[2], a[3], a[4], a[5]);
    return text;
}

std::wstring GuidText(const GUID& g)
{
    wchar_t text[40] = {};
    swprintf(text, 40, L"{%08lX-%04X-%04x-%02X%02X-%02X%02X%02X%02X%02X%02X}", static_cast<unsigned long>(g.Data1),
             g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
             g.Data4[7]);
    return text;
}

std::wstring AutFor(const std::wstring& candidate)
{
    return AutFor(candidate, IdentityStore::Get().Md5());
}

std::wstring AutFor(const std::wstring& candidate, BCRYPT_ALG_HANDLE md5)
{
    std::string bytes = WideToAnsi(candidate + kAutSuffix);
    // The hash object's memory is the caller's: Vista's CNG does not allocate it itself.
    DWORD objectSize = 0, written = 0;
    if (!md5 || !BCRYPT_SUCCESS(BCryptGetProperty(md5, BCRYPT_OBJECT_LENGTH, reinterpret_cast<PUCHAR>(&objectSize),
                                                  sizeof(objectSize), &written, 0)))
        return std::wstring();
    // CNG needs the object buffer for the hash handle's whole life; it is declared before
    // ScopedHashObject, so it is destroyed after the handle.
    std::vector<UCHAR> object(objectSize);
    ScopedHashObject hash;
    UCHAR digest[16] = {};
    if (!BCRYPT_SUCCESS(BCryptCreateHash(md5, hash.put(), object.data(), objectSize, nullptr, 0, 0)) ||
        !BCRYPT_SUCCESS(BCryptHashData(hash.get(), reinterpret_cast<PUCHAR>(&bytes[0]), static_cast<ULONG>(bytes.size()), 0)) ||
        !BCRYPT_SUCCESS(BCryptFinishHash(hash.get(), digest, sizeof(digest), 0)))
        return std::wstring();
    static const wchar_t kHex[] = L"0123456789abcdef";
    std::wstring text;
    // Each digest byte becomes two digits, high half first: 0xA7 gives "a7".
    for (UCHAR b : digest) {
        text += kHex[b >> 4];
        text += kHex[b & 15];
    }
    return text;
}

const MachineIdSources& SystemMachineIdSources()
{
    static const MachineIdSources sources = {&MacAddressText, &InstrumentationAddresses, &NewGuid};
    return sources;
}

std::wstring ComputeMachineIdCandidate()
{
    return ComputeMachineIdCandidate(SystemMachineIdSources());
}

std::wstring ComputeMachineIdCandidate(const MachineIdSources& sources)
{
    std::wstring mac = sources.macAddress();
    // An empty MAC text and a MAC text that hashes to 0 both fall back to the substitute sources.
    uint32_t h = mac.empty() ? 0 : IdentityHash(mac);
    if (h == 0)
        h = IdentityHash(SubstituteMacText(sources));
    std::wstring candidate = h == 0 ? std::wstring() : std::to_wstring(h);
    // aut is rewritten on every computation, even when the candidate is unchanged or empty.
    StoreAut(candidate, IdentityStore::Get().Md5());
    return candidate;
}

bool StoreAut(const std::wstring& candidate, BCRYPT_ALG_HANDLE md5)
{
    std::wstring aut = AutFor(candidate, md5);
    // An empty value would replace the last good one, which the server still knows.
    return !aut.empty() && IdentityStore::Get().WriteText(L"aut", aut);
}

std::wstring GetMachineId(const std::wstring& candidate)
{
    const RegistryKey& store = IdentityStore::Get();
    std::wstring stored = store.ReadText(L"mid");
    // A matching stored id returns at once, leaving mcn and pmid untouched.
    if (stored == candidate)
        return stored;
    std::wstring count = store.ReadText(L"mcn");
    // mcn counts replacements: absent or "0" becomes 1, and each replacement adds one. Once it
    // reads 5, the stored id is kept even though it differs from the candidate.
    if (!count.empty() && LeadingNumber(count) > 4)
        return stored;
    store.WriteNumber(L"mcn", count.empty() ? 1 : LeadingNumber(count) + 1);
    // The replaced id moves to pmid before mid is overwritten; the first replacement stores
    // whatever was read, which is empty when mid was absent.
    store.WriteText(L"pmid", stored);
    store.WriteText(L"mid", candidate);
    return candidate;
}

std::wstring ReadAut()
{
    return IdentityStore::Get().ReadText(L"aut");
}

std::wstring ReadPmid()
{
    return IdentityStore::Get().ReadText(L"pmid");
}

int GetChangeCount()
{
    std::wstring count = IdentityStore::Get().ReadText(L"mcn");
    if (count.empty()) {
        IdentityStore::Get().WriteText(L"mcn", L"0");
        return 0;
    }
    return LeadingNumber(count);
}

ClientIdentity GatherClientIdentity()
{
    ClientIdentity identity;
    // The order counts: computing the candidate writes aut, and GetMachineId may write mcn, pmid
    // and mid, so the reads after it return this run's values.
    identity.mid = GetMachineId(ComputeMachineIdCandidate());
    identity.aut = ReadAut();
    identity.cid = ClientConfig::Get().channelCode;
    identity.ver = ClientConfig::Get().clientVersion;
    identity.pmid = ReadPmid();
    identity.mcn = GetChangeCount();
    return identity;
}

IdentityStore::IdentityStore() : RegistryKey(ProductKey())
{
    // Neither result is checked; a failed open leaves Md5() null, so AutFor returns empty and
    // StoreAut keeps the stored aut.
    Create();
    BCryptOpenAlgorithmProvider(md5_.put(), BCRYPT_MD5_ALGORITHM, nullptr, 0);
}

IdentityStore& IdentityStore::Get()
{
    return GetOrCreateLocked(g_store, g_storeLock, [] { return new IdentityStore(); });
}

void AddIdentityParameters(QueryBuilder& query, const ClientIdentity& identity)
{
    query.AddText(L"mid", identity.mid);
    query.AddText(L"aut", identity.aut);
    query.AddNumber(L"cid", identity.cid);
    query.AddText(L"ver", identity.ver);
    query.AddText(L"pmid", identity.pmid);
    query.AddNumber(L"mcn", identity.mcn);
}
