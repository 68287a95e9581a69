// Built-in symbol tables: the lithology codes of the national borehole
// database (standard and extended), instrument parameters and sounding channels.
#include "qmSymbols.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

// One row of a built-in table. Rows are brace-initialised by position, so the order of these
// fields must match the rows. Code and text are both plain C strings and could trade places
// without a compile error. The strings are literals and need no freeing.
struct TqmPredefinedSymbol
{
    // Stored in the row and not taken from its index, because a table may have gaps. In
    // kJupiterStandard the values jump from 17 to 21, so the row at index 18 carries 21, and from
    // there on the index is three less than the value.
    int value;
    const char *code;
    // The components lie in the range 0 to 255 and are packed by kv::rgbColor only when a row is
    // added, so the tables do not depend on the layout of a packed colour.
    int red;
    int green;
    int blue;
    const char *text; // UTF-8
};

// The values are 0 to 17 and 21 to 181, which makes 179 rows. Apart from the empty code in the
// first row, the codes have two letters, which keeps them distinct from the one-letter codes of
// kJupiterExtension. Rows share colours, for example 222, 255, 0 for values 2, 3 and 5, so a
// colour cannot identify a row. The extended set loads this table too, so a row added here appears
// in both sets and its value has to stay clear of 300 to 321.
const TqmPredefinedSymbol kJupiterStandard[] = {
    {0, "", 255, 255, 255, "Ukendt"},
    {1, "fg", 240, 250, 229, "postglacial ferskvandsgrus"},
    {2, "fp", 222, 255, 0, "postglacial ferskvandsgytje"},
    {3, "fl", 222, 255, 0, "postglacial ferskvandsler"},
    {4, "fs", 240, 250, 229, "postglacial ferskvandssand"},
    {5, "fi", 222, 255, 0, "postglacial ferskvandssilt"},
    {6, "ft", 222, 255, 0, "postglacial ferskvandstørv"},
    {7, "fv", 222, 255, 0, "postglacial vekslende små ferskvandslag"},
    {8, "es", 255, 255, 127, "postglacial flyvesand"},
    {9, "fk", 222, 255, 0, "postglacial ferskvandskalk (kildekalk)"},
    {10, "fj", 222, 255, 0, "postglacial ferskvandsokker"},
    {11, "hg", 184, 242, 255, "postglacial saltvandsgrus"},
    {12, "hp", 82, 255, 255, "postglacial saltvandsgytje (inkl. diatomegytje)"},
    {13, "hl", 82, 255, 255, "postglacial saltvandsler"},
    {14, "hs", 184, 242, 255, "postglacial saltvandssand"},
    {15, "hi", 82, 255, 255, "postglacial saltvandssilt"},
    {16, "ht", 82, 255, 255, "postglacial saltvandstørv"},
    {17, "hv", 82, 255, 255, "postglacial vekslende små saltvandslag"},
    {21, "tg", 232, 204, 255, "senglacial ferskvandsgrus"},
    {22, "tp", 219, 178, 255, "senglacial ferskvandsgytje"},
    {23, "tl", 219, 178, 255, "senglacial ferskvandsler"},
    {24, "ts", 232, 204, 255, "senglacial ferskvandssand"},
    {25, "ti", 219, 178, 255, "senglacial ferskvandssilt"},
    {26, "tt", 219, 178, 255, "senglacial ferskvandstørv"},
    {27, "tv", 219, 178, 255, "senglacial vekslende små ferskvandslag"},
    {28, "yg", 204, 178, 255, "senglacial saltvandsgrus"},
    {29, "yp", 135, 76, 255, "senglacial saltvandsgytje"},
    {30, "yl", 135, 76, 255, "senglacial saltvandsler"},
    {31, "ys", 204, 178, 255, "senglacial saltvandssand"},
    {32, "yi", 135, 76, 255, "senglacial saltvandssilt"},
    {33, "yt", 135, 76, 255, "senglacial saltvandstørv"},
    {34, "yv", 135, 76, 255, "senglacial vekslende små saltvandslag"},
    {35, "mz", 191, 97, 64, "glacial morænesten (stenet till)"},
    {36, "mg", 191, 97, 64, "glacial morænegrus (gruset till)"},
    {37, "ml", 219, 184, 0, "glacial moræneler (leret till)"},
    {38, "ms", 191, 97, 64, "glacial morænesand (sandet till)"},
    {39, "mi", 235, 204, 173, "glacial morænesilt (siltet till)"},
    {40, "mv", 219, 184, 0, "glacial vekslende små morænelag"},
    {41, "dz", 255, 84, 0, "glacial smeltevandssten"},
    {42, "dg", 255, 84, 0, "glacial smeltevandsgrus"},
    {43, "dl", 255, 186, 51, "glacial smeltevandsler"},
    {44, "ds", 255, 84, 0, "glacial smeltevandssand"},
    {45, "di", 250, 245, 158, "glacial smeltevandssilt"},
    {46, "dv", 255, 186, 51, "glacial vekslende små smeltevandslag"},
    {47, "id", 191, 191, 191, "interglacial diatomit"},
    {48, "ig", 229, 229, 229, "interglacial ferskvandsgrus"},
    {49, "ip", 191, 191, 191, "interglacial ferskvandsgytje"},
    {50, "il", 191, 191, 191, "interglacial ferskvandsler"},
    {51, "is", 229, 229, 229, "interglacial ferskvandssand"},
    {52, "ii", 191, 191, 191, "interglacial ferskvandssilt"},
    {53, "it", 191, 191, 191, "interglacial ferskvandstørv"},
    {54, "iv", 191, 191, 191, "interglacial vekslende små ferskvandslag"},
    {55, "ij", 191, 191, 191, "interglacial ferskvandsokker"},
    {56, "qg", 245, 245, 199, "interglacial, interstadial smeltevandsgrus"},
    {57, "qp", 173, 217, 38, "interglacial, interstadial smeltevandsgytje"},
    {58, "ql", 173, 217, 38, "interglacial, interstadial smeltevandsler"},
    {59, "qs", 245, 245, 199, "interglacial, interstadial smeltevandssand"},
    {60, "qi", 173, 217, 38, "interglacial, interstadial smeltevandssilt"},
    {61, "qt", 173, 217, 38, "interglacial, interstadial smeltevandstørv"},
    {62, "qv", 173, 217, 38, "interglacial, interstadial vekslende små smeltevandslag"},
    {63, "kg", 229, 250, 250, "miocæn kvartsgrus"},
    {64, "ks", 229, 250, 250, "miocæn kvartssand"},
    {65, "gc", 178, 255, 255, "oligocæn-miocæn-pliocæn brunkul"},
    {66, "gp", 178, 255, 255, "oligocæn-miocæn-pliocæn glimmergytje"},
    {67, "gl", 178, 255, 255, "oligocæn-miocæn-pliocæn glimmerler"},
    {68, "gs", 229, 250, 250, "oligocæn-miocæn-pliocæn glimmersand"},
    {69, "gi", 178, 255, 255, "oligocæn-miocæn-pliocæn glimmersilt"},
    {70, "gv", 178, 255, 255, "oligocæn-miocæn-pliocæn vekslende små lag af glimmerler og glimmersand"},
    {71, "ol", 178, 255, 255, "oligocæn ler"},
    {72, "vl", 178, 255, 255, "oligocæn vejle fjord ler"},
    {73, "xl", 178, 255, 255, "oligocæn branden ler"},
    {74, "os", 229, 250, 250, "oligocæn sand"},
    {75, "oq", 229, 250, 250, "oligocæn kvartssand"},
    {76, "oi", 178, 255, 255, "oligocæn silt"},
    {77, "ll", 82, 255, 255, "eocæn lillebælt ler"},
    {78, "ed", 82, 255, 255, "eocæn diatomit (moler)"},
    {79, "rl", 82, 255, 255, "eocæn røsnæs ler"},
    {80, "sl", 82, 255, 255, "eocæn søvind mergel"},
    {81, "ev", 82, 255, 255, "eocæn vekslende små lag"},
    {82, "ee", 82, 255, 255, "eocæn vulkansk aske"},
    {83, "pk", 184, 242, 255, "selandien grønsandskalk"},
    {84, "pl", 82, 255, 255, "selandien ler"},
    {85, "ps", 184, 242, 255, "selandien grønsand"},
    {86, "pq", 184, 242, 255, "selandien kvartssand"},
    {87, "pj", 82, 255, 255, "selandien lersten"},
    {88, "pi", 82, 255, 255, "selandien silt"},
    {89, "pr", 184, 242, 255, "selandien kerteminde mergel"},
    {90, "pv", 82, 255, 255, "selandien vekslende små lag"},
    {91, "bk", 222, 255, 0, "danien bryozokalk"},
    {92, "zk", 222, 255, 0, "danien slamkalk"},
    {93, "kk", 222, 255, 0, "danien koralkalk"},
    {94, "lk", 222, 255, 0, "danien limsten"},
    {95, "dk", 127, 255, 153, "campanien-maastrichtien skrivekridt"},
    {96, "sk", 127, 255, 153, "campanien-maastrichtien kalk, kridt"},
    {97, "tk", 189, 255, 207, "coniacien-santonien kalk"},
    {98, "bl", 240, 255, 189, "coniacien-santonien ler, bavnodde ler"},
    {99, "bs", 240, 255, 189, "coniacien-santonien grønsand, bavnodde grønsand"},
    {100, "bv", 240, 255, 189, "coniacien-santonien vekslende små lag,bavnodde grønsand"},
    {101, "ak", 178, 255, 153, "turonien arnager kalk"},
    {102, "af", 178, 255, 153, "turonien fosforitkonglomerat"},
    {103, "al", 178, 255, 153, "turonien ler"},
    {104, "av", 178, 255, 153, "turonien vekslende små lag"},
    {105, "gk", 191, 255, 0, "cenomanien grønsandskalk"},
    {106, "gf", 191, 255, 0, "cenomanien konglomerat"},
    {107, "nl", 191, 255, 0, "cenomanien ler"},
    {108, "as", 191, 255, 0, "cenomanien arnager grønsand"},
    {109, "vk", 184, 242, 255, "nedre kridt kalk"},
    {110, "vc", 184, 242, 255, "nedre kridt kul"},
    {111, "wl", 184, 242, 255, "nedre kridt ler"},
    {112, "vj", 184, 242, 255, "nedre kridt lersten"},
    {113, "vs", 184, 242, 255, "nedre kridt sand"},
    {114, "vq", 184, 242, 255, "nedre kridt sandsten"},
    {115, "vi", 184, 242, 255, "nedre kridt silt"},
    {116, "vr", 184, 242, 255, "nedre kridt skifer"},
    {117, "vv", 184, 242, 255, "nedre kridt vekslende små lag"},
    {118, "rg", 255, 242, 0, "nedre kridt/øvre jura grus"},
    {119, "rc", 184, 242, 255, "nedre kridt/øvre jura kul"},
    {120, "el", 184, 242, 255, "nedre kridt/øvre jura ler"},
    {121, "rj", 184, 242, 255, "nedre kridt/øvre jura lersten"},
    {122, "ls", 184, 242, 255, "nedre kridt/øvre jura sand"},
    {123, "rs", 184, 242, 255, "nedre kridt/øvre jura, sand i robbedale, rabekke forma"},
    {124, "rr", 184, 242, 255, "nedre kridt/øvre jura skifer"},
    {125, "rv", 184, 242, 255, "nedre kridt/øvre jura vekslende små lag i rob., reb fo"},
    {126, "uc", 178, 255, 229, "dogger-malm kul"},
    {127, "ul", 178, 255, 229, "dogger-malm ler"},
    {128, "uj", 178, 255, 229, "dogger-malm lersten"},
    {129, "us", 178, 255, 229, "dogger-malm sand"},
    {130, "uq", 178, 255, 229, "dogger-malm sandsten"},
    {131, "ui", 178, 255, 229, "dogger-malm silt"},
    {132, "ur", 178, 255, 229, "dogger-malm skifer"},
    {133, "uv", 178, 255, 229, "dogger-malm vekslende små lag"},
    {134, "jc", 178, 255, 229, "lias kul"},
    {135, "jl", 82, 255, 255, "lias ler"},
    {136, "jj", 82, 255, 255, "lias lersten"},
    {137, "js", 82, 255, 255, "lias sand"},
    {138, "jq", 82, 255, 255, "lias sandsten"},
    {139, "ji", 82, 255, 255, "lias silt"},
    {140, "jr", 82, 255, 255, "lias skifer"},
    {141, "jv", 178, 255, 229, "lias vekslende små lag"},
    {142, "cw", 229, 102, 229, "trias evaporit"},
    {143, "ck", 240, 168, 240, "trias kalk"},
    {144, "cl", 229, 102, 229, "trias ler"},
    {145, "cj", 229, 102, 229, "trias lersten"},
    {146, "cq", 240, 168, 240, "trias sandsten"},
    {147, "cr", 229, 102, 229, "trias skifer"},
    {148, "cv", 229, 102, 229, "trias vekslende små lag"},
    {149, "nd", 255, 127, 255, "perm dolomit"},
    {150, "nw", 252, 191, 252, "perm salt"},
    {151, "nk", 252, 191, 252, "perm kalk"},
    {152, "nj", 255, 127, 255, "perm lersten"},
    {153, "nq", 252, 191, 252, "perm sandsten"},
    {154, "nr", 255, 127, 255, "perm skifer"},
    {155, "xk", 191, 191, 191, "carbon kalksten"},
    {156, "xq", 191, 191, 191, "carbon sandsten"},
    {157, "xr", 191, 191, 191, "carbon skifer"},
    {158, "wk", 219, 184, 0, "devon kalksten"},
    {159, "wr", 219, 184, 0, "devon skifer"},
    {160, "mk", 204, 178, 255, "silur kalksten"},
    {161, "sj", 204, 178, 255, "silur lersten"},
    {162, "sr", 204, 178, 255, "silur skifer"},
    {163, "tr", 204, 178, 255, "ordovicium tøyen skifer"},
    {164, "dr", 204, 178, 255, "ordovicium dicellograptus skifer"},
    {165, "qk", 0, 255, 171, "ordovicium orthoceratitkalk"},
    {166, "ok", 204, 178, 255, "ordovicium kalksten"},
    {167, "gr", 135, 76, 255, "ordovicium grøn skifer"},
    {168, "or", 204, 178, 255, "ordovicium skifer"},
    {169, "oe", 204, 178, 255, "ordovicium bentonit"},
    {170, "ar", 135, 76, 255, "kambrium alunskifer"},
    {171, "rk", 184, 242, 255, "kambrium orsten"},
    {172, "kr", 135, 76, 255, "kambrium skifer"},
    {173, "ek", 184, 242, 255, "kambrium exsulanskalk"},
    {174, "kl", 184, 242, 255, "kambrium ler"},
    {175, "rq", 255, 222, 189, "kambrium rispebjerg sandsten"},
    {176, "kj", 184, 219, 0, "kambrium lersten"},
    {177, "kq", 191, 191, 191, "kambrium balka sandsten"},
    {178, "eq", 255, 102, 255, "kambrium kvartsit"},
    {179, "pd", 0, 0, 0, "prækambrium diabas"},
    {180, "pa", 255, 127, 0, "prækambrium granit og gnejs"},
    {181, "ka", 229, 229, 229, "kaolin"},
};

// Holds only the additions to the standard table, not a complete set: InitPredefined appends it
// after kJupiterStandard. The values run from 300 to 321 without a gap, above the standard table's
// highest value of 181, so the combined list repeats no value. The codes are single letters; a, h,
// n and y have no row. Some colours are nearly equal, such as 160, 102, 80 for l and 160, 100, 80
// for m.
const TqmPredefinedSymbol kJupiterExtension[] = {
    {300, "b", 254, 254, 254, "Brønd"},
    {301, "c", 64, 0, 0, "Kul, brunkul"},
    {302, "d", 254, 244, 80, "Diatom+afl. (ikke postglaciale), diabas, basalt"},
    {303, "e", 0, 71, 84, "Vulkansk aske"},
    {304, "f", 254, 244, 80, "Konglomerat, fosforitkonglomerat"},
    {305, "g", 254, 0, 0, "Grus, sand og grus"},
    {306, "i", 254, 132, 120, "Silt"},
    {307, "j", 254, 244, 80, "Lersten, siltsten, lerjernsten"},
    {308, "k", 0, 192, 0, "Kalk, kridt, kalksten"},
    {309, "l", 160, 102, 80, "Ler, mergel"},
    {310, "m", 160, 100, 80, "Muld"},
    {311, "o", 254, 244, 80, "Fyld"},
    {312, "p", 254, 244, 80, "Gytje"},
    {313, "q", 254, 244, 80, "Sandsten"},
    {314, "r", 254, 244, 80, "Skifer"},
    {315, "s", 254, 0, 80, "Sand"},
    {316, "t", 254, 244, 80, "Tørv"},
    {317, "u", 254, 173, 80, "Ler, sand og grus"},
    {318, "v", 216, 134, 92, "Vekslende små lag"},
    {319, "w", 254, 244, 80, "Evaporitter"},
    {320, "x", 254, 254, 254, "Ukendt lag, oplysninger mangler"},
    {321, "z", 254, 244, 80, "Flint, sten"},
};

// The values run from 0 to 78 and equal the row index. Code and text are the same string in each
// row, so a rename must change both. Prefixed names often repeat the colour of the plain name:
// AngleX and TL1_AngleX are 0, 128, 0, while TL2_AngleX is the lighter 0, 200, 0. Many rows
// besides None are black, so black does not mark an unset parameter.
const TqmPredefinedSymbol kParameters[] = {
    {0, "None", 0, 0, 0, "None"},
    {1, "AngleX", 0, 128, 0, "AngleX"},
    {2, "TL1_AngleX", 0, 128, 0, "TL1_AngleX"},
    {3, "TL2_AngleX", 0, 200, 0, "TL2_AngleX"},
    {4, "AngleY", 255, 0, 255, "AngleY"},
    {5, "TL1_AngleY", 255, 0, 255, "TL1_AngleY"},
    {6, "TL2_AngleY", 255, 138, 255, "TL2_AngleY"},
    {7, "Height", 255, 0, 0, "Height"},
    {8, "HE1_Height", 255, 0, 0, "HE1_Height"},
    {9, "HE2_Height", 255, 128, 128, "HE2_Height"},
    {10, "Mag", 128, 255, 128, "Mag"},
    {11, "MA1_Mag", 128, 255, 128, "MA1_Mag"},
    {12, "MA2_Mag", 128, 255, 128, "MA2_Mag"},
    {13, "MA3_Mag", 128, 255, 128, "MA3_Mag"},
    {14, "MA4_Mag", 128, 255, 128, "MA4_Mag"},
    {15, "LonDecDeg", 0, 0, 0, "LonDecDeg"},
    {16, "GP1_LonDecDeg", 0, 0, 0, "GP1_LonDecDeg"},
    {17, "GP2_LonDecDeg", 0, 0, 0, "GP2_LonDecDeg"},
    {18, "LatDecDeg", 0, 0, 0, "LatDecDeg"},
    {19, "GP1_LatDecDeg", 0, 0, 0, "GP1_LatDecDeg"},
    {20, "GP2_LatDecDeg", 0, 0, 0, "GP2_LatDecDeg"},
    {21, "Satellites", 0, 0, 0, "Satellites"},
    {22, "GP1_Satellites", 0, 0, 0, "GP1_Satellites"},
    {23, "GP2_Satellites", 0, 0, 0, "GP2_Satellites"},
    {24, "SpeedKmph", 0, 0, 255, "SpeedKmph"},
    {25, "GP1_SpeedKmph", 0, 0, 255, "GP1_SpeedKmph"},
    {26, "GP2_SpeedKmph", 0, 128, 255, "GP2_SpeedKmph"},
    {27, "HDOP", 0, 0, 0, "HDOP"},
    {28, "GP1_HDOP", 0, 0, 0, "GP1_HDOP"},
    {29, "GP2_HDOP", 0, 0, 0, "GP2_HDOP"},
    {30, "VDOP", 0, 0, 0, "VDOP"},
    {31, "GP1_VDOP", 0, 0, 0, "GP1_VDOP"},
    {32, "GP2_VDOP", 0, 0, 0, "GP2_VDOP"},
    {33, "PDOP", 0, 0, 0, "PDOP"},
    {34, "GP1_PDOP", 0, 0, 0, "GP1_PDOP"},
    {35, "GP2_PDOP", 0, 0, 0, "GP2_PDOP"},
    {36, "Elevation", 0, 0, 0, "Elevation"},
    {37, "GP1_Elevation", 0, 0, 0, "GP1_Elevation"},
    {38, "GP2_Elevation", 0, 0, 0, "GP2_Elevation"},
    {39, "NShots", 0, 0, 0, "NShots"},
    {40, "TXD_NShots", 0, 0, 0, "TXD_NShots"},
    {41, "NPlus", 0, 0, 0, "NPlus"},
    {42, "TXD_NPlus", 0, 0, 0, "TXD_NPlus"},
    {43, "NMinus", 0, 0, 0, "NMinus"},
    {44, "TXD_NMinus", 0, 0, 0, "TXD_NMinus"},
    {45, "VoltageOn", 128, 0, 0, "VoltageOn"},
    {46, "TXD_VoltageOn", 128, 0, 64, "TXD_VoltageOn"},
    {47, "VoltageOff", 128, 128, 0, "VoltageOff"},
    {48, "TXD_VoltageOff", 128, 128, 0, "TXD_VoltageOff"},
    {49, "Temperature", 255, 128, 64, "Temperature"},
    {50, "TXD_Temperature", 255, 128, 0, "TXD_Temperature"},
    {51, "Current", 128, 128, 128, "Current"},
    {52, "TXD_Current", 128, 128, 128, "TXD_Current"},
    {53, "Max_Current", 0, 0, 0, "Max_Current"},
    {54, "TXD_Max_Current", 0, 0, 0, "TXD_Max_Current"},
    {55, "Min_Current", 0, 0, 0, "Min_Current"},
    {56, "TXD_Min_Current", 0, 0, 0, "TXD_Min_Current"},
    {57, "RMS_Current", 0, 0, 0, "RMS_Current"},
    {58, "TXD_RMS_Current", 0, 0, 0, "TXD_RMS_Current"},
    {59, "LineDevi", 128, 0, 255, "LineDevi"},
    {60, "GP1_LineDevi", 128, 0, 255, "GP1_LineDevi"},
    {61, "GP2_LineDevi", 128, 0, 255, "GP2_LineDevi"},
    {62, "Current1", 128, 128, 128, "Current1"},
    {63, "Current2", 128, 128, 128, "Current2"},
    {64, "Current3", 128, 128, 128, "Current3"},
    {65, "Current4", 128, 128, 128, "Current4"},
    {66, "DTM", 0, 0, 0, "DTM"},
    {67, "Lon", 0, 0, 0, "Lon"},
    {68, "Lat", 0, 0, 0, "Lat"},
    {69, "E", 0, 0, 0, "E"},
    {70, "N", 0, 0, 0, "N"},
    {71, "Alt", 0, 0, 0, "Alt"},
    {72, "GdSpeed", 0, 0, 0, "GdSpeed"},
    {73, "MA1", 0, 0, 0, "MA1"},
    {74, "MA2", 0, 0, 0, "MA2"},
    {75, "MA3", 0, 0, 0, "MA3"},
    {76, "MA4", 0, 0, 0, "MA4"},
    {77, "Curr1", 0, 0, 0, "Curr1"},
    {78, "Curr2", 0, 0, 0, "Curr2"},
};

// Here code and text differ: the code is compact, as in Chnl1, and the text is spelled out, as in
// Channel 1. The number in both equals the value, and 0 is taken by None, so channels count from
// 1. None and Chnl4 are both black and can be told apart by value, code or text only.
const TqmPredefinedSymbol kSoundings[] = {
    {0, "None", 0, 0, 0, "None"},
    {1, "Chnl1", 0, 0, 255, "Channel 1"},
    {2, "Chnl2", 0, 255, 0, "Channel 2"},
    {3, "Chnl3", 255, 0, 0, "Channel 3"},
    {4, "Chnl4", 0, 0, 0, "Channel 4"},
    {5, "Chnl5", 128, 255, 255, "Channel 5"},
    {6, "Chnl6", 128, 255, 128, "Channel 6"},
    {7, "Chnl7", 255, 128, 128, "Channel 7"},
    {8, "Chnl8", 192, 192, 192, "Channel 8"},
};

// Appends a whole table to the list without clearing it, which lets InitPredefined build the
// extended set from two calls. Taking the array by reference lets the compiler deduce N, so rows
// can be added to a table without keeping a count; a plain pointer would not compile here.
template <size_t N> void addRows(TqmSymbols &symbols, const TqmPredefinedSymbol (&rows)[N])
{
    // Rows are added in table order. The text is passed before the colour although it comes last
    // in the row. The strings are decoded as UTF-8 because the Danish letters take two bytes each:
    // read as Latin-1, the ø in Brønd, bytes C3 B8, would turn into two characters.
    for (const TqmPredefinedSymbol &row : rows)
        symbols.AddNew(row.value, QString::fromUtf8(row.code), QString::fromUtf8(row.text),
                       kv::rgbColor(row.red, row.green, row.blue));
}

// Supplies the program name for the one-argument GetPredefinedNames. The result is empty when
// there is no application object, and an empty name leads to all four table names being offered.
QString programFileName()
{
    // applicationFilePath needs an existing QCoreApplication; without one Qt prints a warning and
    // returns an empty path. This test gives the same empty result without the warning.
    if (QCoreApplication::instance() == nullptr)
        return QString();
    // Only the last path component is kept, so a folder whose name happens to contain the searched
    // text does not change the list. On Windows the result includes the .exe suffix, which does
    // not matter because the caller searches for a substring.
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

} // namespace

void TqmSymbols::GetPredefinedNames(QStringList &list)
{
    GetPredefinedNames(list, programFileName());
}

// Fills the list with names that InitPredefined accepts. The two must stay in step: a name offered
// here but not compared there would load an empty list.
void TqmSymbols::GetPredefinedNames(QStringList &list, const QString &programName)
{
    list.clear();
    list << QStringLiteral("Jupiter Standard") << QStringLiteral("Jupiter Extended");
    // The last two tables are left out when the program's file name contains this text in exactly
    // this case. An empty name does not contain it and so keeps them. This only shortens the list:
    // InitPredefined makes no such test and loads either table by name in whatever program calls
    // it.
    if (!programName.contains(QLatin1String("Kalvora3D"), Qt::CaseSensitive))
        list << QStringLiteral("Parameters") << QStringLiteral("Soundings");
}

// Replaces the contents with the table of that name. Names are compared by SameSymbolCode, which
// GetDatasetSymbol also uses for field names. Nothing is returned for an unknown name, so a caller
// that needs to know has to check whether the list is empty; the known tables all have rows.
void TqmSymbols::InitPredefined(const QString &symbolsName)
{
    // Clearing comes first for two reasons: addRows only appends, and an unknown name matches no
    // branch, so the list ends up empty instead of keeping the former table.
    Clear();
    if (SameSymbolCode(symbolsName, QStringLiteral("Jupiter Standard"))) {
        addRows(*this, kJupiterStandard);
    } else if (SameSymbolCode(symbolsName, QStringLiteral("Jupiter Extended"))) {
        // The standard rows come first and keep their values, so 37 means the same symbol in both
        // sets. The extended set gets 179 rows from this call and 22 from the next, 201 in total.
        addRows(*this, kJupiterStandard);
        addRows(*this, kJupiterExtension);
    } else if (SameSymbolCode(symbolsName, QStringLiteral("Parameters"))) {
        addRows(*this, kParameters);
    } else if (SameSymbolCode(symbolsName, QStringLiteral("Soundings"))) {
        // Gives nine symbols, None and channels 1 to 8, with the values 0 to 8.
        addRows(*this, kSoundings);
    }
}
