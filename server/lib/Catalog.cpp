/*
 * Keeps the catalogue as constexpr arrays and hands it out as read-only spans, so nothing is
 * copied and no state changes. The member lists come first because each row of the spot table
 * stores a span of one beside its layout, exchange and price range; a caller walks the families,
 * then the members of each. The arrays have static storage, so the spans and string pointers stay
 * valid for the whole run. Array lengths are deduced, so a row added to a list reaches its span
 * without another edit.
 */
#include "Catalog.h"

namespace qs::catalog {

namespace {

// The letters are normally the initials of the name, but must differ within the list: 阿拉伯中 and
// 阿拉伯重 would both give ALBZ, so the second carries one letter more, ALBZH, which fills the
// five-letter limit.
constexpr Named kCrudeSpot[] = {
    {"迪拜", "DB"},       {"阿曼", "AM"},       {"穆尔班", "MEB"},    {"阿拉伯轻", "ALBQ"}, {"阿拉伯中", "ALBZ"},
    {"阿拉伯重", "ALBZH"}, {"伊朗轻油", "YLQY"}, {"伊朗重油", "YLZY"}, {"卡塔尔海", "KTEH"}, {"巴士拉轻", "BSLQ"},
    {"科威特", "KWT"},    {"上扎库姆", "SZKM"}, {"邦尼轻油", "BNQY"}, {"福卡多斯", "FKDS"}, {"卡宾达", "KBD"},
    {"吉拉索尔", "JLSE"}, {"奎博", "KB"},       {"达利亚", "DLY"},    {"大庆", "DQ"},       {"胜利", "SL"},
    {"南堡", "NB"},       {"蓬莱", "PL"},       {"文昌", "WC"},       {"塔里木", "TLM"},
};
constexpr Named kIndonesia[] = {
    {"米纳斯", "MNS"}, {"杜里", "DL"},     {"辛塔", "XT"},    {"维杜里", "WDL"}, {"阿塔卡", "ATK"},
    {"阿朱纳", "AZN"}, {"贝利达", "BLD"},  {"汉迪尔", "HDE"}, {"塞尼帕", "SNP"}, {"阿库纳", "AKN"},
};
constexpr Named kMalaysia[] = {
    {"塔皮斯", "TPS"}, {"拉布安", "LBA"}, {"米里", "ML"},    {"民都鲁", "MDL"},
    {"基科", "JK"},    {"基马尼斯", "JMNS"}, {"特伦加努", "TLJN"}, {"马来混合", "MLHH"},
};
// Latin letters in a name count one GBK byte and pass into the letters unchanged: WTI库欣 takes 3 +
// 4 = 7 bytes and gives 3 + 2 = 5 letters.
constexpr Named kNorthAmerica[] = {
    {"WTI库欣", "WTIKX"}, {"WTI米德", "WTIMD"}, {"路易轻油", "LYQY"}, {"火星原油", "HXYY"}, {"西得州酸", "XDZS"},
    {"玛雅原油", "MYYY"}, {"加拿大重", "JNDZ"}, {"合成原油", "HCYY"}, {"伊斯姆斯", "YSMS"}, {"巴肯原油", "BKYY"},
};
constexpr Named kEurope[] = {
    {"布伦特", "BLT"},   {"福蒂斯", "FDS"},  {"奥斯博格", "ASBG"}, {"埃科菲斯", "AKFS"}, {"乌拉尔", "WLE"},
    {"CPC混合", "CPCHH"}, {"阿塞拜疆", "ASBJ"}, {"锡德尔", "XDE"}, {"萨哈兰", "SHL"},    {"约翰斯维", "YHSW"},
};
constexpr Named kWestCoast[] = {
    {"北坡原油", "BPYY"}, {"克恩河", "KEH"}, {"63号线", "63HX"}, {"维斯塔", "WST"}, {"萨姆斯", "SMS"}, {"日落原油", "RLYY"},
};
constexpr Named kLpg[] = {
    {"沙特丙烷", "STBW"}, {"沙特丁烷", "STDW"}, {"远东丙烷", "YDBW"}, {"远东丁烷", "YDDW"},
    {"蒙特丙烷", "MTBW"}, {"西欧丙烷", "XOBW"}, {"西欧丁烷", "XODW"}, {"华南液气", "HNYQ"},
};
// 新加坡92 sits at both limits of Named, 6 + 2 = 8 GBK bytes and five letters, so a longer grade
// number needs a shorter place name.
constexpr Named kGasoline[] = {
    {"新加坡92", "XJP92"}, {"新加坡95", "XJP95"}, {"新加坡97", "XJP97"}, {"欧洲汽油", "OZQY"},
    {"美湾汽油", "MWQY"},  {"纽约汽油", "NYQY"},  {"洛杉汽油", "LSQY"},  {"地中汽油", "DZQY"},
};
constexpr Named kJet[] = {
    {"新航煤", "XHM"}, {"西欧航煤", "XOHM"}, {"美湾航煤", "MWHM"}, {"纽约航煤", "NYHM"}, {"日本航煤", "RBHM"}, {"地中航煤", "DZHM"},
};
constexpr Named kDiesel[] = {
    {"柴油0.5", "CY05"}, {"柴油0.25", "CY025"}, {"柴油0.05", "CY005"}, {"柴油10P", "CY10P"}, {"柴油500", "CY500"}, {"中东柴油", "ZDCY"},
};
constexpr Named kMarine[] = {
    {"新船180", "XC180"}, {"新船380", "XC380"}, {"鹿特380", "LT380"}, {"富查380", "FC380"}, {"新船柴", "XCC"}, {"香港380", "XG380"},
};
// Four characters fill the 8 bytes, so names with a two-character region drop the final 油 that
// 新石脑油 still has room for.
constexpr Named kNaphtha[] = {
    {"新石脑油", "XSNY"}, {"日石脑油", "RSNY"}, {"西欧石脑", "XOSN"}, {"地中石脑", "DZSN"}, {"中东石脑", "ZDSN"},
};
constexpr Named kHeatingOil[] = {
    {"纽约取暖", "NYQN"}, {"美湾取暖", "MWQN"}, {"西欧取暖", "XOQN"},
};
constexpr Named kWorldDiesel[] = {
    {"西欧柴油", "XOCY"}, {"地中柴油", "DZCY"}, {"美湾柴油", "MWCY"}, {"纽约柴油", "NYCY"}, {"洛杉柴油", "LSCY"},
};
constexpr Named kStraightRun[] = {
    {"印尼直馏", "YNZL"}, {"马来直馏", "MLZL"}, {"中东直馏", "ZDZL"}, {"西非直馏", "XFZL"},
};
constexpr Named kLowSulphur[] = {
    {"米纳斯渣", "MNSZ"}, {"杜里渣油", "DLZY"}, {"低硫蜡渣", "DLLZ"},
};
// Percent signs and points are left out of the letters, so 西欧1% and 西欧3.5% give XO1 and XO35.
constexpr Named kFuelOil[] = {
    {"燃油180", "RY180"}, {"燃油380", "RY380"}, {"西欧1%", "XO1"},  {"西欧3.5%", "XO35"},
    {"美湾6号", "MW6H"},  {"纽约1%", "NY1"},    {"地中1%", "DZ1"},  {"中东380", "ZD380"},
};
// This list and the three after it name reported figures such as stocks, output and rates, not
// grades of oil. They use the same shape so that the spot table can hold them like any product
// family.
constexpr Named kApiFlash[] = {
    {"快报汽油", "KBQY"}, {"快报馏分", "KBLF"}, {"快报原油", "KBYY"}, {"快报炼厂", "KBLC"},
};
constexpr Named kCrudeApi[] = {
    {"原油库存", "YYKC"}, {"原油产量", "YYCL"}, {"原油进口", "YYJK"}, {"库欣库存", "KXKC"}, {"战略储备", "ZLCB"}, {"炼厂开工", "LCKG"},
};
constexpr Named kMogasApi[] = {
    {"汽油库存", "QYKC"}, {"汽油需求", "QYXQ"}, {"汽油产量", "QYCL"}, {"汽油进口", "QYJK"},
};
constexpr Named kRefApi[] = {
    {"炼厂加工", "LCJG"}, {"开工率", "KGL"}, {"馏分库存", "LFKC"}, {"馏分需求", "LFXQ"},
};

// Exchanges are indexes into the exchange table of Universe.cpp.
constexpr std::uint8_t kSpotCrude = 4, kProducts = 5, kApi = 6;

// Rows are filled by position, and the compiler would not notice the two prices swapped; the low
// one comes first. The layout position is written out because it cannot be had from the row
// number: rows 0 to 16 carry 3 to 19, but row 17 carries 21, as 20 is not used here. One price
// range and one number of decimals serve all members of a family. Prices are whole units whatever
// the decimals, unlike the futures tables: 60 here means 60, not 0.60.
constexpr SpotFamily kSpot[] = {
    {"原油现货", 3, kSpotCrude, "YY", 2, 60, 90, kCrudeSpot},
    {"印尼现货", 4, kSpotCrude, "YN", 2, 62, 92, kIndonesia},
    {"大马现货", 5, kSpotCrude, "DM", 2, 65, 95, kMalaysia},
    {"北美现货", 6, kSpotCrude, "BM", 2, 55, 85, kNorthAmerica},
    {"欧洲现货", 7, kSpotCrude, "OZ", 2, 60, 90, kEurope},
    {"西海岸现货", 8, kSpotCrude, "XH", 2, 58, 88, kWestCoast},
    {"液化气现货", 9, kProducts, "LP", 2, 450, 700, kLpg},
    {"汽油现货", 10, kProducts, "QY", 2, 650, 900, kGasoline},
    {"航空燃料现货", 11, kProducts, "HK", 2, 700, 950, kJet},
    {"柴油现货", 12, kProducts, "CY", 2, 650, 900, kDiesel},
    {"船用燃油现货", 13, kProducts, "CR", 2, 380, 650, kMarine},
    {"石脑油现货", 14, kProducts, "SN", 2, 550, 750, kNaphtha},
    {"取暖油", 15, kProducts, "QN", 2, 650, 880, kHeatingOil},
    {"国际柴油现货", 16, kProducts, "GC", 2, 650, 900, kWorldDiesel},
    {"直馏燃料油现货", 17, kProducts, "ZL", 2, 420, 600, kStraightRun},
    {"低馏含料燃油", 18, kProducts, "DL", 2, 450, 620, kLowSulphur},
    {"燃料油现货", 19, kProducts, "RL", 2, 380, 600, kFuelOil},
    {"API-FLASH", 21, kApi, "AF", 1, 200, 900, kApiFlash},
    {"CRUDE-API", 22, kApi, "AC", 1, 300, 4000, kCrudeApi},
    {"MOGAS-API", 23, kApi, "AM", 1, 200, 2500, kMogasApi},
    {"REF-API", 24, kApi, "AR", 1, 100, 1800, kRefApi},
};

// Exchanges: 0 IPE, 1 NYMEX, 2 SGX, 3 SHFE, 7 TOCOM.
constexpr FuturesFamily kTermFutures[] = {
    {"布油", "BY", "BR", 0, 96, 2, 7500, 12, "现金交割", 2},
    {"美油", "MY", "CL", 1, 96, 2, 7100, 10, "实物交割 库欣", 1},
    {"轻柴", "QC", "GO", 0, 48, 2, 68000, 150, "实物交割", 0},
    {"取暖", "QN", "HO", 1, 48, 4, 23500, 30, "实物交割 纽约港", 1},
    {"汽油", "QY", "RB", 1, 48, 4, 21000, 25, "实物交割 纽约港", 1},
    {"天然", "TR", "NG", 1, 48, 3, 3500, 15, "实物交割 亨利港", 1},
    {"新燃", "XR", "SF", 2, 36, 2, 42000, 80, "现金交割", 0},
};

// With no decimals the base price is already in whole units. The step is added once per month
// further out, so the sixth and last month of 东原 starts from 68000 + 5 * 200 = 69000.
constexpr FuturesFamily kOtherFutures[] = {
    {"沪燃", "HR", "FU", 3, 12, 0, 3200, 8, "实物交割", 1},
    {"东原", "DY", "TC", 7, 6, 0, 68000, 200, "现金交割", 1},
    {"东汽", "DQ", "TG", 7, 6, 0, 72000, 150, "实物交割", 1},
    {"东煤", "DM", "TK", 7, 6, 0, 74000, 150, "实物交割", 1},
    {"东柴", "DC", "TD", 7, 6, 0, 73000, 150, "实物交割", 1},
};

// Look a metal up by its symbol, not its letters: zinc and tin both have X.
constexpr Metal kMetals[] = {
    {"CU", "铜", "T", 9200}, {"AL", "铝", "L", 2500},  {"PB", "铅", "Q", 2100},     {"ZN", "锌", "X", 2800},
    {"SN", "锡", "X", 30000}, {"NI", "镍", "N", 17000}, {"AA", "合金", "HJ", 2300},
};

// Every word has two characters and two letters, half of what Named allows, to leave room for a
// suffix. Letters repeat (华北, 湖北 and 河北 are all HB), so they cannot serve as a key.
constexpr Named kPrefixes[] = {
    {"华东", "HD"}, {"华北", "HB"}, {"华南", "HN"}, {"东方", "DF"}, {"中国", "ZG"}, {"长江", "CJ"}, {"黄河", "HH"},
    {"上海", "SH"}, {"深圳", "SZ"}, {"北京", "BJ"}, {"天津", "TJ"}, {"广州", "GZ"}, {"江苏", "JS"}, {"浙江", "ZJ"},
    {"山东", "SD"}, {"福建", "FJ"}, {"湖北", "HB"}, {"湖南", "HN"}, {"四川", "SC"}, {"云南", "YN"}, {"贵州", "GZ"},
    {"安徽", "AH"}, {"江西", "JX"}, {"河南", "HN"}, {"河北", "HB"}, {"山西", "SX"}, {"陕西", "SX"}, {"甘肃", "GS"},
    {"辽宁", "LN"}, {"吉林", "JL"}, {"新疆", "XJ"}, {"西藏", "XZ"}, {"海南", "HN"}, {"宁波", "NB"}, {"大连", "DL"},
    {"青岛", "QD"}, {"厦门", "XM"}, {"重庆", "CQ"}, {"成都", "CD"}, {"武汉", "WH"}, {"南京", "NJ"}, {"杭州", "HZ"},
    {"金山", "JS"}, {"宝山", "BS"}, {"泰山", "TS"}, {"华夏", "HX"}, {"新华", "XH"}, {"兴业", "XY"}, {"振华", "ZH"},
    {"万科", "WK"},
};
// Two characters each here as well: a prefix and a suffix together make exactly 8 GBK bytes and
// four letters, so a three-character word in either list would break the limit. The 50 prefixes
// and 56 suffixes allow 2800 different pairs.
constexpr Named kSuffixes[] = {
    {"电力", "DL"}, {"钢铁", "GT"}, {"实业", "SY"}, {"科技", "KJ"}, {"银行", "YH"}, {"证券", "ZQ"}, {"石化", "SH"},
    {"化工", "HG"}, {"机械", "JX"}, {"电子", "DZ"}, {"汽车", "QC"}, {"医药", "YY"}, {"地产", "DC"}, {"港口", "GK"},
    {"航空", "HK"}, {"能源", "NY"}, {"煤业", "MY"}, {"有色", "YS"}, {"水泥", "SN"}, {"纺织", "FZ"}, {"食品", "SP"},
    {"啤酒", "PJ"}, {"商业", "SY"}, {"百货", "BH"}, {"旅游", "LY"}, {"通信", "TX"}, {"软件", "RJ"}, {"网络", "WL"},
    {"家电", "JD"}, {"建设", "JS"}, {"交通", "JT"}, {"高速", "GS"}, {"物流", "WL"}, {"船舶", "CB"}, {"造纸", "ZZ"},
    {"农业", "NY"}, {"种业", "ZY"}, {"环保", "HB"}, {"水务", "SW"}, {"燃气", "RQ"}, {"电器", "DQ"}, {"光电", "GD"},
    {"材料", "CL"}, {"控股", "KG"}, {"集团", "JT"}, {"股份", "GF"}, {"发展", "FZ"}, {"投资", "TZ"}, {"信托", "XT"},
    {"保险", "BX"}, {"传媒", "CM"}, {"文化", "WH"}, {"酒店", "JD"}, {"矿业", "KY"}, {"黄金", "HJ"}, {"稀土", "XT"},
};
// Letters repeat here too, as with 兴华 and 兴和, both XH.
constexpr Named kFundWords[] = {
    {"开元", "KY"}, {"金泰", "JT"}, {"兴华", "XH"}, {"安信", "AX"}, {"裕阳", "YY"}, {"汉盛", "HS"}, {"普惠", "PH"},
    {"同益", "TY"}, {"景宏", "JH"}, {"金鑫", "JX"}, {"泰和", "TH"}, {"安顺", "AS"}, {"汉兴", "HX"}, {"兴和", "XH"},
    {"普丰", "PF"}, {"天元", "TY"}, {"同盛", "TS"}, {"景博", "JB"}, {"裕隆", "YL"}, {"通乾", "TQ"},
};
// The order is part of the data, since a position selects an index; do not sort the rows or insert
// one in the middle. 工业指数 and 公用指数 share the letters GYZS, so letters do not tell them apart.
constexpr Named kShanghaiIndexes[] = {
    {"上证指数", "SZZS"}, {"A股指数", "AGZS"}, {"B股指数", "BGZS"}, {"工业指数", "GYZS"}, {"商业指数", "SYZS"},
    {"地产指数", "DCZS"}, {"公用指数", "GYZS"}, {"综合指数", "ZHZS"}, {"上证180", "SZ180"}, {"基金指数", "JJZS"},
};
constexpr Named kShenzhenIndexes[] = {
    {"深证成指", "SZCZ"}, {"成份A指", "CFAZ"}, {"成份B指", "CFBZ"}, {"深证综指", "SZZZ"}, {"深证A指", "SZAZ"},
    {"深证B指", "SZBZ"}, {"工业分类", "GYFL"}, {"商业分类", "SYFL"}, {"金融分类", "JRFL"}, {"深证100", "SZ100"},
};

}  // namespace

std::span<const SpotFamily> SpotFamilies() { return kSpot; }
// The months of the seven families add up to 420, so a change to one family's count also changes
// how many month contracts this table describes.
std::span<const FuturesFamily> TermFutures() { return kTermFutures; }
std::span<const FuturesFamily> OtherFutures() { return kOtherFutures; }
std::span<const Metal> Metals() { return kMetals; }
std::span<const Named> StockPrefixes() { return kPrefixes; }
std::span<const Named> StockSuffixes() { return kSuffixes; }
std::span<const Named> FundWords() { return kFundWords; }
std::span<const Named> ShanghaiIndexes() { return kShanghaiIndexes; }
std::span<const Named> ShenzhenIndexes() { return kShenzhenIndexes; }

}  // namespace qs::catalog
