// Writes terms.dat of a fresh working folder from the readable table below:
// the terms of the futures with delivery months, which the futures tables
// show in their columns "地点", "交易单位", "条件1" and "条件2".
//
// Layout: a head of 225 bytes (a title, blank-padded), then 379 records of 65
// bytes; record k belongs to contract index 3107 + k of the server's list.
// Each record: bytes 0-23 the family's code prefix and name (for a reader of
// the file; the terminal does not interpret them), then four blank-padded
// GBK texts of 10, 10, 10 and 11 bytes: place, trading unit, price step,
// price unit. A family lists one record per delivery month, in the order of
// the contract list, so its terms hold whatever the months are.
//
//   g++ -std=c++20 -finput-charset=UTF-8 -fexec-charset=GB18030 tools/MakeTerms.cpp -o /tmp/mt && /tmp/mt data

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr std::size_t kHeadSize = 225;
constexpr std::size_t kRecordSize = 65;
constexpr std::size_t kRecordCount = 379;
constexpr std::size_t kFieldOffsets[] = {24, 34, 44, 54};
constexpr std::size_t kFieldWidths[] = {10, 10, 10, 11};

struct Family {
    const char* prefix;  // code prefix of its contracts
    const char* name;
    int months;          // contracts in the list, one per delivery month
    const char* texts[4];  // place, trading unit, price step, price unit
};

// In the order of the contract list from index 3107; the list holds more
// months than the file has records, so the last family is cut short.
// clang-format off
constexpr Family kFamilies[] = {
    {"BR", "布油", 96, {"伦敦ICE",   "1000桶",    "变动0.01",   "美元/桶"}},
    {"CL", "美油", 96, {"纽约NYMEX", "1000桶",    "变动0.01",   "美元/桶"}},
    {"GO", "轻柴", 48, {"伦敦ICE",   "100吨",     "变动0.25",   "美元/吨"}},
    {"HO", "取暖", 48, {"纽约NYMEX", "42000加仑", "变动0.0001", "美元/加仑"}},
    {"RB", "汽油", 48, {"纽约NYMEX", "42000加仑", "变动0.0001", "美元/加仑"}},
    {"NG", "天然", 48, {"纽约NYMEX", "10000MMBtu", "变动0.001", "美元/MMBtu"}},
    {"SF", "新燃", 36, {"新加坡",    "100吨",     "变动0.01",   "美元/吨"}},
};
// clang-format on

void Put(std::string& record, std::size_t offset, std::size_t width, const char* text) {
    const std::size_t n = std::strlen(text);
    if (n > width) {
        std::fprintf(stderr, "\"%s\" is wider than its %zu bytes\n", text, width);
        std::exit(1);
    }
    record.replace(offset, n, text);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    std::string bytes(kHeadSize, ' ');
    const char title[] = "terms.dat: futures terms from contract index 3107, 379 records of 65 bytes";
    bytes.replace(0, sizeof title - 1, title);
    std::size_t written = 0;
    for (const Family& family : kFamilies) {
        for (int month = 0; month < family.months && written < kRecordCount; ++month, ++written) {
            std::string record(kRecordSize, ' ');
            Put(record, 0, 2, family.prefix);
            Put(record, 3, 21, family.name);
            for (int f = 0; f < 4; ++f) Put(record, kFieldOffsets[f], kFieldWidths[f], family.texts[f]);
            bytes += record;
        }
    }
    if (written != kRecordCount) {
        std::fprintf(stderr, "the families fill %zu of %zu records\n", written, kRecordCount);
        return 1;
    }
    const std::string path = std::string(argv[1]) + "/terms.dat";
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() || std::fclose(out) != 0) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}
