// gdbtoxyz fullconvert <database.gdb> <user> <output.xyz>
//
// Turns a GeoSoft database into GeoSoft XYZ text. The password is read as the
// first line of standard input (never from the command line). The database
// format is proprietary and no reader for it exists here: after checking its
// call the program reports that and exits with code 2, writing nothing.
// Exit codes: 0 success, 1 wrong call, 2 the database cannot be read.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

int main(int argc, char **argv)
{
    if (argc != 5 || std::strcmp(argv[1], "fullconvert") != 0) {
        std::cerr << "usage: gdbtoxyz fullconvert <database.gdb> <user> <output.xyz>\n"
                     "       (the password is read from standard input)\n";
        return 1;
    }
    std::string password;
    std::getline(std::cin, password);
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) {
        std::cerr << "gdbtoxyz: cannot open " << argv[2] << "\n";
        return 2;
    }
    std::cout << 0 << std::endl;
    std::cerr << "gdbtoxyz: " << argv[2]
              << " is a GeoSoft database; its format is proprietary and cannot be read by this program. "
                 "Export the data as GeoSoft XYZ text and add that file instead.\n";
    return 2;
}
