// Project containers (".kvmod"): the check made before a project is opened,
// then the extraction of every entry and the startup document.
#include "FuzzSupport.h"
#include "kvProjectContainer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *AData, std::size_t ASize)
{
    fuzz::Reset();
    const QString path = fuzz::Write(QStringLiteral("p.kvmod"), reinterpret_cast<const char *>(AData), ASize);
    fuzz::Guarded([&] { CheckProjectContainer(path); });
    fuzz::Guarded([&] { ReadProjectContainer(path, fuzz::Path(QStringLiteral("out"))); });
    return 0;
}
