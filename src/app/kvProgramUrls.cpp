/*
 * Supplies the fixed address of the program's home page.
 */
#include "kvProgramUrls.h"

QString HomePageAddress()
{
    return QStringLiteral("https://www.kalvora3d.example");
}
