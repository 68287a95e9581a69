#pragma once
// Parameter files of the geostatistics programs: a free header, a line
// "START OF PARAMETERS:", then one line per setting. A line carries its values
// first and an optional comment after "//" or after a dash that follows two
// or more blanks.
#include <stdexcept>
#include <string>
#include <vector>

namespace gs {

class Error : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class ParFile
{
public:
    // Reads the file; AStartMarker false takes every line as a setting (a
    // file without header). Raises Error when the file cannot be read or the
    // marker is missing.
    explicit ParFile(const std::string &AFileName, bool AStartMarker = true);

    int Count() const { return int(FLines.size()); }
    // The raw setting line I (0-based); Error past the end unless AOptional.
    std::string Raw(int I) const;
    bool Has(int I) const { return I >= 0 && I < Count(); }
    // The line's value part: the comment cut off, blanks trimmed.
    std::string Text(int I) const;
    // A file name: the whole trimmed line when that names an existing file,
    // else the value part.
    std::string FileName(int I) const;
    // The first N numbers of the line; Error when fewer can be read.
    std::vector<double> Numbers(int I, int N) const;
    double Number(int I) const { return Numbers(I, 1)[0]; }
    int Integer(int I) const;
    std::vector<int> Integers(int I, int N) const;
    // Where the setting lines are: a file name relative to this folder.
    const std::string &Folder() const { return FFolder; }

private:
    std::vector<std::string> FLines;
    std::string FFolder;
};

std::string Trim(const std::string &S);
std::vector<std::string> SplitBlanks(const std::string &S);
// Parses a whole token as a number (Fortran "D" exponents allowed).
bool ParseDouble(const std::string &S, double &AValue);

} // namespace gs

namespace gs {

// The main function of a program: one argument, the parameter file; errors
// are written to standard error with the program's name and end it with
// exit code 1 (2 for a wrong command line).
int ProgramMain(int argc, char **argv, const char *AName, int (*ARun)(const std::string &AParFile));

} // namespace gs
