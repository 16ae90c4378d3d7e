// The TXT record parsers of the Dante adverts.

#include "dante/dnssd/txt_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Builds TXT data as DNS carries it, each string behind one length byte. An item must therefore
// not exceed 255 bytes.
std::string txt(const std::vector<std::string>& strings) {
    std::string data;
    for (const auto& item : strings) {
        data.push_back(static_cast<char>(item.size()));
        data += item;
    }
    return data;
}

// A view into the string, valid while the string lives unchanged. A temporary passed here lasts
// until the end of the full expression, so it covers the parser call.
const uint8_t* bytes(const std::string& data) {
    return reinterpret_cast<const uint8_t*>(data.data());
}

// The record is handed over uninitialised, so the parser itself has to clear the present bits.
arc_txt_record parseArc(const std::string& data) {
    arc_txt_record record;
    EXPECT_EQ(parse_arc_txt_record(&record, bytes(data), data.size()), AUD_SUCCESS);
    return record;
}

cmc_txt_record parseCmc(const std::string& data) {
    cmc_txt_record record;
    EXPECT_EQ(parse_cmc_txt_record(&record, bytes(data), data.size()), AUD_SUCCESS);
    return record;
}

TEST(TxtRecords, VersionsIdsAndTexts) {
    const arc_txt_record record =
        parseArc(txt({"arcp_vers=4.2", "arcp_min=", "router_vers=1.2.300000", "mf=harbrook",
                      "model=_0102", "router_info=Brooklyn II", "unknown=1", "Arcp_vers=9"}));
    // A bit is set per key that was parsed. The unknown key sets none, while the empty arcp_min
    // does.
    EXPECT_EQ(record.present, ARC_TXT_ARCP_VERS | ARC_TXT_ARCP_MIN | ARC_TXT_ROUTER_VERS |
                                  ARC_TXT_MF | ARC_TXT_MODEL | ARC_TXT_ROUTER_INFO);
    EXPECT_EQ(record.arcp_vers.major, 4);  // keys compare exactly: "Arcp_vers" is skipped
    EXPECT_EQ(record.arcp_vers.minor, 2);
    EXPECT_EQ(record.arcp_vers.build, 0);
    EXPECT_EQ(record.arcp_min.major, 0);                   // empty gives 0.0.0, parsed
    // 300000 - 4 * 65536 = 37856 is what remains.
    EXPECT_EQ(record.router_vers.build, 300000 & 0xFFFF);  // low 16 bits
    EXPECT_EQ(std::memcmp(record.manufacturer_id.data, "harbrook", 8), 0);
    // A value with a leading underscore is read as hex digits, so "_0102" gives the bytes 01 02.
    // The manufacturer "harbrook" is taken as its eight characters.
    EXPECT_EQ(record.model_id.data[0], 0x01);
    EXPECT_EQ(record.model_id.data[1], 0x02);
    EXPECT_STREQ(record.router_info, "Brooklyn II");
}

TEST(TxtRecords, ValuesThatDoNotParseLeaveTheirBitClear) {
    struct Case {
        const char* item;
        uint32_t bit;
        bool parsed;
    };
    // The pairs sit on the limits: 65535 is the largest 16-bit process number, nine hex digits
    // exceed 32 bits, an id needs 16 digits with or without 0x, and a vid holds at most eight
    // characters. "process=0" must set its bit, or a zero could not be told from a missing key.
    const Case cases[] = {
        {"vba=192.168.1.30", CMC_TXT_VBA, true},
        {"vba=192.168.1.300", CMC_TXT_VBA, false},
        {"vba=192.168.1", CMC_TXT_VBA, false},
        {"process=0", CMC_TXT_PROCESS, true},
        {"process=65535", CMC_TXT_PROCESS, true},
        {"process=65536", CMC_TXT_PROCESS, false},
        {"process=abc", CMC_TXT_PROCESS, false},
        {"channels=20", CMC_TXT_CHANNELS, true},
        {"channels=100000000", CMC_TXT_CHANNELS, false},
        {"id=0x0011223344556677", CMC_TXT_ID, true},
        {"id=00112233", CMC_TXT_ID, false},
        {"cmcp_vers=x.1", CMC_TXT_CMCP_VERS, false},
        {"vid=toolongname", CMC_TXT_VID, false},
        {"mf", CMC_TXT_MF, true},  // no value: all zero
    };
    for (const auto& c : cases) {
        // One item per record, so no other key can set the bit. A bad value still lets the parse
        // return success, which parseCmc() checks.
        const cmc_txt_record record = parseCmc(txt({c.item}));
        EXPECT_EQ((record.present & c.bit) != 0, c.parsed) << c.item;
    }
    const cmc_txt_record record =
        parseCmc(txt({"channels=20", "vba=10.1.2.3", "id=0011223344556677"}));
    // The digits are read as hexadecimal: "20" is 32.
    EXPECT_EQ(record.channels, 0x20u);
    EXPECT_EQ(record.vba[0], 10);
    EXPECT_EQ(record.vba[3], 3);
    EXPECT_EQ(record.device_id.data[7], 0x77);
}

TEST(TxtRecords, AStringLongerThanTheDataLeftEndsTheWalk) {
    std::string data = txt({"arcp_vers=1.0", "mf=harbrook"});
    // The fields read before the broken string are kept, and the parser still reports success.
    data.push_back(40);  // claims 40 bytes, 5 remain
    data += "model";
    const arc_txt_record record = parseArc(data);
    EXPECT_EQ(record.present, ARC_TXT_ARCP_VERS | ARC_TXT_MF);
    // A zero length byte ends the walk too, so the "mf" string behind it is never reached.
    const arc_txt_record stopped =
        parseArc(txt({"arcp_vers=1.0"}) + std::string(1, '\0') + txt({"mf=x"}));
    EXPECT_EQ(stopped.present, ARC_TXT_ARCP_VERS);
}

TEST(TxtRecords, NullArgumentsAreRefused) {
    arc_txt_record arc;
    cmc_txt_record cmc;
    EXPECT_EQ(parse_arc_txt_record(nullptr, bytes("x"), 1), AUD_ERR_INVALIDPARAMETER);
    // Null data is refused even with length 0, whereas a valid pointer with length 0 is an empty
    // record.
    EXPECT_EQ(parse_cmc_txt_record(&cmc, nullptr, 0), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ(parse_arc_txt_record(&arc, bytes(""), 0), AUD_SUCCESS);
}

// Unlike the two parsers above, which skip a bad value, this one needs all four keys and gives an
// error if one is missing or malformed.
TEST(TxtRecords, ViaRecordFailsWholeOnItsFirstBadKey) {
    // The order matters: Case::replaced below is an index into this list.
    const std::vector<std::string> good = {"id=0011223344556677", "process=3", "vers_min=1.2",
                                           "vers_curr=1.4.7"};
    aud_id64 id{};
    uint16_t process = 0;
    db_version min{}, current{};
    std::string data = txt(good);
    ASSERT_EQ(parse_via_txt_record(nullptr, "via", bytes(data), data.size(), &id, &process, &min,
                                   &current),
              AUD_SUCCESS);
    EXPECT_EQ(id.data[0], 0x00);
    EXPECT_EQ(id.data[7], 0x77);
    EXPECT_EQ(process, 3);
    EXPECT_EQ(min.minor, 2);
    EXPECT_EQ(current.build, 7);

    struct Case {
        std::size_t replaced;
        const char* item;
    };
    const Case bad[] = {
        {0, "id=00112233"},           // eight characters decode to 4 bytes only
        {0, "id=001122334455667g"},   // not hexadecimal
        {0, "idx=0011223344556677"},  // missing
        {1, "process="},
        {2, "vers_min=beta"},
        {3, "vers_curr="},
    };
    for (const auto& c : bad) {
        // Starts from a fresh copy of the good items, so exactly one of the four is wrong and must
        // be the cause of the error.
        std::vector<std::string> items = good;
        items[c.replaced] = c.item;
        data = txt(items);
        EXPECT_EQ(parse_via_txt_record(nullptr, "via", bytes(data), data.size(), &id, &process,
                                       &min, &current),
                  AUD_ERR_INVALIDDATA)
            << c.item;
    }
}

}  // namespace
