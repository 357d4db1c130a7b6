// Identity values: the hash with its sign-copying shift, aut, the mid/pmid/mcn change rules and
// the order in which the check reads them.
#include "identity.h"

#include "client_config.h"
#include "test_files.h"
#include "wmi_query_helper.h"

#include <gtest/gtest.h>

#include <iphlpapi.h>

#include <cwchar>
#include <vector>

namespace {

// The identity values under the product key, put back as they were.
class IdentityTest : public ::testing::Test {
protected:
    SavedRegistryValue mid{HKEY_LOCAL_MACHINE, kProductKeyPath, L"mid", KEY_WOW64_32KEY};
    SavedRegistryValue pmid{HKEY_LOCAL_MACHINE, kProductKeyPath, L"pmid", KEY_WOW64_32KEY};
    SavedRegistryValue mcn{HKEY_LOCAL_MACHINE, kProductKeyPath, L"mcn", KEY_WOW64_32KEY};
    SavedRegistryValue aut{HKEY_LOCAL_MACHINE, kProductKeyPath, L"aut", KEY_WOW64_32KEY};

    static std::wstring Value(const SavedRegistryValue& value)
    {
        std::wstring text;
        return value.Get(text) ? text : L"<absent>";
    }
};

}  // namespace

TEST(IdentityHashTest, CopiesTheSignBitWhenShifting)
{
    const struct {
        const wchar_t* text;
        uint32_t expected;
    } cases[] = {
        {L"abc", 26499},
        {L"00E04C680001", 173060273},  // an unsigned shift would give 95400113
        {L"", 0},
        {L"A", 65},
        {L"0123456789ABCDEF", 81602950},
        {L"FFFFFFFFFFFF", 17825782},
        {L"00:E0:4C:68:00:01", 130588369},
        {L"{6B29FC40-CA47-1067-B31D-00DD010662DA}", 199696749},
        {L"\u6f9c\u7fbd", 489853},  // code units above 0xFF
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        EXPECT_EQ(c.expected, IdentityHash(c.text));
    }
}

TEST(IdentityTextTest, AutIsTheMd5OfTheCandidateAndTheSuffix)
{
    EXPECT_EQ(L"ba8dc8fb8e36fe5c816f3e95a9e4b569", AutFor(L"26499"));
    EXPECT_EQ(L"a6ab78a792e371bd5c3e4276ef714f4c", AutFor(L"173060273"));
    EXPECT_EQ(L"307250d73844b8f38f82cb6db0fc7086", AutFor(L""));
}

TEST(IdentityTextTest, GuidAndMacFormats)
{
    const GUID guid = {0x0B29FC40, 0xCA47, 0x1A6B, {0xB3, 0x1D, 0x00, 0xDD, 0x01, 0x06, 0x62, 0xDA}};
    EXPECT_EQ(L"{0B29FC40-CA47-1a6b-B31D-00DD010662DA}", GuidText(guid));  // the third group in lower case

    // The first adapter's address as the IP helper lists it, or nothing on a machine without one.
    std::vector<unsigned char> buffer(64 * sizeof(IP_ADAPTER_INFO));
    ULONG size = static_cast<ULONG>(buffer.size());
    std::wstring expected;
    if (GetAdaptersInfo(reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data()), &size) == ERROR_SUCCESS) {
        const BYTE* a = reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data())->Address;
        wchar_t text[13] = {};
        swprintf(text, 13, L"%02X%02X%02X%02X%02X%02X", a[0], a[1], a[2], a[3], a[4], a[5]);
        expected = text;
    }
    EXPECT_EQ(expected, MacAddressText());
}

// Stand-ins for the candidate's three sources.
std::wstring g_mac;
bool g_queryWorks = true;
std::vector<std::wstring> g_queryAddresses;
const GUID kFixedGuid = {0x6B29FC40, 0xCA47, 0x1067, {0xB3, 0x1D, 0x00, 0xDD, 0x01, 0x06, 0x62, 0xDA}};

const MachineIdSources kStandIns = {
    [] { return g_mac; },
    [](std::vector<std::wstring>& addresses) {
        addresses = g_queryAddresses;
        return g_queryWorks;
    },
    [] { return kFixedGuid; },
};

// A machine without an adapter still sends a usable id: the instrumentation's first address
// exactly as it comes, else a GUID in the substitute format.
TEST_F(IdentityTest, CandidateFallsBackFromTheAdapterToTheInstrumentationToAGuid)
{
    const struct {
        const char* name;
        const wchar_t* mac;
        bool queryWorks;
        std::vector<std::wstring> addresses;
        const wchar_t* candidate;
    } cases[] = {
        {"adapter", L"00E04C680001", true, {L"00:E0:4C:68:00:01"}, L"173060273"},
        {"no adapter: the first instrumentation address", L"", true, {L"00:E0:4C:68:00:01", L"abc"}, L"130588369"},
        {"no adapter, the query finds none: a GUID", L"", true, {}, L"199696749"},
        {"no adapter, the query fails: a GUID", L"", false, {L"abc"}, L"199696749"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_mac = c.mac;
        g_queryWorks = c.queryWorks;
        g_queryAddresses = c.addresses;
        aut.Set(L"stale");
        const std::wstring candidate = ComputeMachineIdCandidate(kStandIns);
        EXPECT_EQ(c.candidate, candidate);
        EXPECT_EQ(AutFor(candidate), Value(aut));
    }
}

// The system's own substitutes run: the instrumentation's adapter query answers, and without
// adapter and instrumentation each run draws a new GUID, so the candidate is never empty (and
// differs from run to run, which the change count then limits).
TEST_F(IdentityTest, SystemSubstitutesGiveACandidateWithoutAnAdapter)
{
    MachineIdSources noAdapter = SystemMachineIdSources();
    noAdapter.macAddress = [] { return std::wstring(); };
    std::vector<std::wstring> addresses;
    ASSERT_TRUE(SystemMachineIdSources().instrumentationAddresses(addresses));
    const std::wstring candidate = ComputeMachineIdCandidate(noAdapter);
    const std::wstring substitute = addresses.empty() ? std::wstring() : addresses.front();
    if (!substitute.empty()) {
        EXPECT_EQ(std::to_wstring(IdentityHash(substitute)), candidate);
    }

    MachineIdSources guidOnly = noAdapter;
    guidOnly.instrumentationAddresses = [](std::vector<std::wstring>&) { return false; };
    const std::wstring first = ComputeMachineIdCandidate(guidOnly);
    const std::wstring second = ComputeMachineIdCandidate(guidOnly);
    for (const std::wstring& id : {candidate, first, second}) {
        ASSERT_FALSE(id.empty());
        EXPECT_LT(std::stoul(id), 1u << 28);
    }
    EXPECT_NE(first, second);
    EXPECT_EQ(AutFor(second), Value(aut));
}

TEST_F(IdentityTest, FailedHashKeepsTheStoredAut)
{
    const wchar_t kStored[] = L"0123456789abcdef0123456789abcdef";
    const struct {
        const char* name;
        BCRYPT_ALG_HANDLE md5;
        bool stored;
        std::wstring after;
    } cases[] = {
        {"working algorithm", IdentityStore::Get().Md5(), true, AutFor(L"26499")},
        {"no algorithm", nullptr, false, kStored},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        aut.Set(kStored);
        EXPECT_EQ(c.stored, StoreAut(L"26499", c.md5));
        EXPECT_EQ(c.after, Value(aut));
    }
}

TEST_F(IdentityTest, MachineIdChangesAtMostFiveTimes)
{
    const struct {
        const char* name;
        const wchar_t *storedMid, *storedPmid, *storedMcn;  // null: absent
        const wchar_t* candidate;
        const wchar_t *returned, *midAfter, *pmidAfter, *mcnAfter;
    } cases[] = {
        {"first run", nullptr, nullptr, nullptr, L"123", L"123", L"123", L"", L"1"},
        {"same id writes nothing", L"123", L"77", L"2", L"123", L"123", L"123", L"77", L"2"},
        {"second change", L"123", L"", L"1", L"456", L"456", L"456", L"123", L"2"},
        {"fifth change accepted", L"123", L"9", L"4", L"456", L"456", L"456", L"123", L"5"},
        {"sixth change refused", L"123", L"9", L"5", L"456", L"123", L"123", L"9", L"5"},
        {"count far above five", L"123", L"9", L"40", L"456", L"123", L"123", L"9", L"40"},
        {"empty count starts at one", L"123", L"9", L"", L"456", L"456", L"456", L"123", L"1"},
        {"count with trailing letters", L"123", L"9", L"3x", L"456", L"456", L"456", L"123", L"4"},
        {"count of letters reads as 0", L"123", L"9", L"abc", L"456", L"456", L"456", L"123", L"1"},
        {"empty candidate replaces an id", L"123", L"9", L"1", L"", L"", L"", L"123", L"2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mid.Set(c.storedMid);
        pmid.Set(c.storedPmid);
        mcn.Set(c.storedMcn);
        EXPECT_EQ(c.returned, GetMachineId(c.candidate));
        EXPECT_EQ(c.midAfter, Value(mid));
        EXPECT_EQ(c.pmidAfter, Value(pmid));
        EXPECT_EQ(c.mcnAfter, Value(mcn));
    }
}

TEST_F(IdentityTest, ChangeCountWritesZeroWhenAbsent)
{
    mcn.Set(nullptr);
    EXPECT_EQ(0, GetChangeCount());
    EXPECT_EQ(L"0", Value(mcn));
    mcn.Set(L"3");
    EXPECT_EQ(3, GetChangeCount());
    EXPECT_EQ(L"3", Value(mcn));
}

TEST_F(IdentityTest, GatheringReadsEachValueAfterTheEarlierWrites)
{
    mid.Set(L"1");  // never a real candidate: below 16 only for one-character texts
    pmid.Set(L"old");
    mcn.Set(L"2");
    aut.Set(nullptr);
    ClientIdentity identity = GatherClientIdentity();
    EXPECT_NE(L"1", identity.mid);
    EXPECT_EQ(identity.mid, Value(mid));
    EXPECT_EQ(AutFor(identity.mid), identity.aut);
    EXPECT_EQ(L"1", identity.pmid);  // written by the machine-id step of the same run
    EXPECT_EQ(3, identity.mcn);      // already counts this run's change
    EXPECT_EQ(ClientConfig::Get().channelCode, identity.cid);
    EXPECT_EQ(L"2.0.51.2510", identity.ver);
}

TEST(WmiQueryHelperTest, CollectsOnePropertyOfEveryRow)
{
    WmiQueryHelper wmi;
    ASSERT_TRUE(wmi.connected());
    std::vector<std::wstring> captions;
    ASSERT_TRUE(wmi.Query(L"SELECT * FROM Win32_OperatingSystem", L"Caption", captions));
    ASSERT_EQ(1u, captions.size());
    EXPECT_FALSE(captions[0].empty());

    std::vector<std::wstring> none;
    wmi.Query(L"SELECT * FROM No_Such_Class", L"Name", none);  // fails now or at the first row
    EXPECT_TRUE(none.empty());
}
