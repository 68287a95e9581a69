// The triangulator program's .poly input: the input is the file, run through
// the program's own code (without its main), outputs written beside it.
#include "FuzzSupport.h"

#define KV_TRIANGLE_NO_MAIN
#include "../../programs/triangle/triangle.cpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *AData, std::size_t ASize)
{
    fuzz::Reset();
    const QString path = fuzz::Write(QStringLiteral("ring.poly"), reinterpret_cast<const char *>(AData), ASize);
    (void)TriangulatePolyFile(path.toStdString());
    return 0;
}
