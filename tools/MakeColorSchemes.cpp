// Writes the four colour schemes of a fresh working folder (default.clr,
// black.clr, white.clr, INTALNATION.clr) from the readable tables below.
// A scheme file is a run of 8-byte little-endian records: identifier, then
// the colour as 0x00BBGGRR. Schemes are applied by position, so every file
// lists the colour dialog's 41 identifiers in the dialog's order, then the
// identifiers the dialog does not show.
//
//   g++ -std=c++20 tools/MakeColorSchemes.cpp -o /tmp/mcs && /tmp/mcs data

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// Red goes into the lowest byte: RGB(48,96,208) is 0x00D06030. Nothing limits the arguments, so
// each has to stay within 0 to 255; a larger one would spill into the next colour's byte. It is
// constexpr because the table below is checked at compile time.
constexpr std::uint32_t RGB(int r, int g, int b) { return std::uint32_t(r) | std::uint32_t(g) << 8 | std::uint32_t(b) << 16; }

// One identifier with its colour in each of the four schemes. Keeping the schemes side by side
// means a new entry gets a colour for every file at once, and the files cannot differ in length or
// order.
struct Row {
    // Written to the file as 32 bits. The numbers have gaps (9 is followed by 16, 69 by 71), so an
    // identifier does not tell the position of its record.
    int id;
    // For the reader of the table only: Write does not put it into the file, so its wording can
    // change freely.
    const char* use;
    // The index is the scheme number that main counts through, so the order must match that of
    // kFiles. Exchanging two columns here without the names there would put one scheme's colours
    // into another's file.
    std::uint32_t colour[4];  // default, black, white, INTALNATION
};

// clang-format off
constexpr Row kRows[] = {
    // the colour dialog's entries, in its order
    { 1, "page background",            {RGB(0,0,0),       RGB(0,0,0),       RGB(255,255,255), RGB(0,0,80)}},
    { 2, "name",                       {RGB(255,255,0),   RGB(255,255,255), RGB(0,0,128),     RGB(255,255,0)}},
    { 3, "code",                       {RGB(230,230,230), RGB(0,255,255),   RGB(0,0,0),       RGB(230,230,230)}},
    { 4, "heading",                    {RGB(192,192,192), RGB(255,255,0),   RGB(64,64,64),    RGB(192,208,255)}},
    { 5, "price up",                   {RGB(255,60,60),   RGB(255,80,80),   RGB(210,0,0),     RGB(0,230,0)}},
    { 6, "price down",                 {RGB(0,230,0),     RGB(0,255,128),   RGB(0,140,0),     RGB(255,70,70)}},
    { 7, "change highlight",           {RGB(48,96,208),   RGB(96,64,192),   RGB(160,200,255), RGB(0,112,176)}},
    { 8, "rising K-line",              {RGB(255,60,60),   RGB(255,80,80),   RGB(210,0,0),     RGB(0,230,0)}},
    { 9, "falling K-line",             {RGB(84,255,255),  RGB(0,255,128),   RGB(0,140,0),     RGB(255,70,70)}},
    {16, "horizontal axis",            {RGB(96,96,96),    RGB(0,64,128),    RGB(192,192,192), RGB(64,64,160)}},
    {17, "vertical axis",              {RGB(96,96,96),    RGB(0,64,128),    RGB(192,192,192), RGB(64,64,160)}},
    {18, "unchanged price",            {RGB(255,255,255), RGB(230,230,230), RGB(0,0,0),       RGB(255,255,255)}},
    {19, "status bar background",      {RGB(48,48,48),    RGB(24,24,48),    RGB(212,208,200), RGB(0,0,120)}},
    {20, "news list background",       {RGB(0,0,0),       RGB(0,0,0),       RGB(255,255,255), RGB(0,0,80)}},
    {21, "news list text",             {RGB(230,230,230), RGB(255,255,0),   RGB(0,0,0),       RGB(230,230,230)}},
    {22, "news content background",    {RGB(0,0,0),       RGB(0,0,0),       RGB(255,255,240), RGB(0,0,80)}},
    {23, "news content text",          {RGB(230,230,230), RGB(230,230,230), RGB(0,0,0),       RGB(230,230,230)}},
    {24, "quote table odd rows",       {RGB(8,8,8),       RGB(0,0,16),      RGB(255,255,255), RGB(0,0,72)}},
    {25, "quote table even rows",      {RGB(24,24,32),    RGB(16,16,40),    RGB(236,240,248), RGB(0,0,104)}},
    {32, "quote table time",           {RGB(200,200,200), RGB(0,255,255),   RGB(64,64,64),    RGB(200,200,200)}},
    {33, "quote table volume",         {RGB(255,255,0),   RGB(255,255,0),   RGB(128,64,0),    RGB(255,255,0)}},
    {34, "quote table settlement",     {RGB(200,200,255), RGB(255,255,255), RGB(0,0,160),     RGB(200,200,255)}},
    {35, "quote table open interest",  {RGB(255,200,0),   RGB(255,160,0),   RGB(128,0,128),   RGB(255,200,0)}},
    {36, "quote table bid/ask volume", {RGB(255,255,0),   RGB(255,255,0),   RGB(128,64,0),    RGB(255,255,0)}},
    {37, "quote table open/close",     {RGB(255,128,255), RGB(255,128,255), RGB(160,0,160),   RGB(255,128,255)}},
    {38, "indicator line 1",           {RGB(255,255,255), RGB(255,255,255), RGB(0,0,0),       RGB(255,255,255)}},
    {39, "indicator line 2",           {RGB(255,255,0),   RGB(255,255,0),   RGB(230,120,0),   RGB(255,255,0)}},
    {40, "indicator line 3",           {RGB(255,0,255),   RGB(255,0,255),   RGB(200,0,200),   RGB(255,0,255)}},
    {41, "indicator line 4",           {RGB(0,255,0),     RGB(0,255,0),     RGB(0,150,0),     RGB(0,255,0)}},
    {48, "indicator line 5",           {RGB(0,255,255),   RGB(0,255,255),   RGB(0,0,255),     RGB(0,255,255)}},
    {49, "indicator line 6",           {RGB(255,140,0),   RGB(255,140,0),   RGB(128,64,0),    RGB(255,140,0)}},
    {50, "rising price line",          {RGB(255,60,60),   RGB(255,80,80),   RGB(210,0,0),     RGB(0,230,0)}},
    {51, "falling price line",         {RGB(84,255,255),  RGB(0,255,128),   RGB(0,140,0),     RGB(255,70,70)}},
    {52, "bar chart (OHLC)",           {RGB(255,255,255), RGB(230,230,230), RGB(0,0,0),       RGB(255,255,255)}},
    {53, "message heading",            {RGB(255,255,0),   RGB(255,255,0),   RGB(0,0,128),     RGB(255,255,0)}},
    {54, "message text",               {RGB(230,230,230), RGB(230,230,230), RGB(0,0,0),       RGB(230,230,230)}},
    {55, "chart background",           {RGB(0,0,0),       RGB(0,0,0),       RGB(255,255,255), RGB(0,0,80)}},
    {56, "chart frame text and scale", {RGB(200,64,64),   RGB(0,128,255),   RGB(128,0,0),     RGB(128,160,255)}},
    {57, "chart open interest",        {RGB(255,255,0),   RGB(255,255,0),   RGB(128,0,128),   RGB(255,255,0)}},
    {64, "chart volume",               {RGB(255,200,0),   RGB(255,200,0),   RGB(128,64,0),    RGB(255,200,0)}},
    {65, "chart info box time",        {RGB(255,255,255), RGB(255,255,255), RGB(0,0,0),       RGB(255,255,255)}},
    // drawn with but not listed in the dialog
    { 0, "blank page",                 {RGB(0,0,0),       RGB(0,0,0),       RGB(255,255,255), RGB(0,0,80)}},
    {66, "status bar text",            {RGB(220,220,220), RGB(0,255,255),   RGB(0,0,0),       RGB(230,230,230)}},
    {67, "table heading text",         {RGB(192,192,192), RGB(255,255,0),   RGB(64,64,64),    RGB(192,208,255)}},
    {68, "grid and status bar borders",{RGB(80,80,80),    RGB(0,64,128),    RGB(160,160,160), RGB(64,64,160)}},
    {69, "cross-hair",                 {RGB(255,255,255), RGB(255,255,255), RGB(255,255,255), RGB(255,255,255)}},
    {71, "cross-hair",                 {RGB(255,255,255), RGB(255,255,255), RGB(255,255,255), RGB(255,255,255)}},
    {72, "cross-hair",                 {RGB(255,255,255), RGB(255,255,255), RGB(255,255,255), RGB(255,255,255)}},
    {73, "cross-hair",                 {RGB(255,255,255), RGB(255,255,255), RGB(255,255,255), RGB(255,255,255)}},
    {80, "spare: emphasis",            {RGB(255,255,0),   RGB(255,255,0),   RGB(0,0,128),     RGB(255,255,0)}},
    {82, "spare: up",                  {RGB(255,60,60),   RGB(255,80,80),   RGB(210,0,0),     RGB(0,230,0)}},
    {83, "spare: down",                {RGB(0,230,0),     RGB(0,255,128),   RGB(0,140,0),     RGB(255,70,70)}},
    {84, "spare: plain",               {RGB(255,255,255), RGB(230,230,230), RGB(0,0,0),       RGB(255,255,255)}},
};
// clang-format on

constexpr int kOrder[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 32, 33, 34, 35, 36, 37, 38, 39,
                          40, 41, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 64, 65, 0,  66, 67, 68, 69, 71, 72, 73, 80, 82, 83, 84};
// Compares the lengths before InOrder walks both arrays with one index. It also catches a surplus
// entry at the end of kOrder, which InOrder would not see because it stops at the last row. Both
// hold 53 entries, 41 for the dialog and 12 others, so each file is 53 * 8 = 424 bytes long.
static_assert(std::size(kOrder) == std::size(kRows));

// Compares the table with the separately kept kOrder, so a row moved or inserted by mistake is
// noticed. If rows 9 and 16 were exchanged, index 8 would hold 16 where 9 is expected, and the
// result would be false. A new identifier therefore has to be added in both places, at the same
// position.
constexpr bool InOrder() {
    for (std::size_t i = 0; i < std::size(kRows); ++i)
        if (kRows[i].id != kOrder[i]) return false;
    return true;
}
// Evaluated while compiling, so a table in the wrong order yields no program and no misordered
// file can be written.
static_assert(InOrder(), "the rows must follow the dialog's order, then the others");

// Indexed by the same scheme number as Row::colour.
constexpr const char* kFiles[4] = {"default.clr", "black.clr", "white.clr", "INTALNATION.clr"};

// Writes one scheme as a plain run of records, without a head or a count. The result is false when
// the file cannot be opened or closed properly.
bool Write(const std::string& path, int scheme) {
    // Binary mode keeps a byte of value 10 from being turned into a line end of two bytes on
    // platforms that do so. An existing file of that name is emptied first, so colours saved in it
    // are lost.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    for (const Row& row : kRows) {
        unsigned char record[8];
        // The identifier must come first and the colour second, since the loops below write them
        // in this order.
        std::uint32_t values[2] = {std::uint32_t(row.id), row.colour[scheme]};
        // Taking the bytes out by shifting, lowest first, gives the same file whatever the byte
        // order of the machine. Row 7 of the default scheme becomes 07 00 00 00 30 60 D0 00.
        for (int v = 0; v < 2; ++v)
            for (int i = 0; i < 4; ++i) record[v * 4 + i] = static_cast<unsigned char>(values[v] >> (8 * i));
        std::fwrite(record, 1, sizeof record, file);
    }
    // Output is buffered, so an error such as a full disk may show up only when the close flushes
    // the last bytes.
    return std::fclose(file) == 0;
}

}  // namespace

// Takes the target folder as its first argument and ignores further ones. The exit code is 0 only
// after all four files are written.
int main(int argc, char** argv) {
    // Without an argument the files go to the current folder. A named folder must already exist,
    // because opening a file does not create it.
    std::string folder = argc > 1 ? argv[1] : ".";
    for (int scheme = 0; scheme < 4; ++scheme) {
        std::string path = folder + "/" + kFiles[scheme];
        // The first failure ends the run. Files of earlier schemes stay in place, so a folder may
        // be left with only some of the four.
        if (!Write(path, scheme)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
