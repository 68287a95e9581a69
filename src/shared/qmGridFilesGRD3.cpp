// GRD3 binary and ASCII grids, ArcInfo ASCII grids and Vertical Mapper grids.
#include "qmGrid.h"
#include "qmGridFilesCommon.h"

using namespace qmgrid;

static EGridFileError NotYet(const QString &f)
{
  return EGridFileError(QStringLiteral("Unsupported grid file format: %1").arg(f).toStdString());
}

void TGrid::OpenArcASCII(const QString &AFileName) { throw NotYet(AFileName); }
void TGrid::OpenGRD3ASCII(const QString &AFileName) { throw NotYet(AFileName); }
void TGrid::OpenGRD3Binary(const QString &AFileName) { throw NotYet(AFileName); }
void TGrid::OpenVerticalMapper(const QString &AFileName) { throw NotYet(AFileName); }
void TGrid::SaveGRD3Binary(const QString &AFileName) { SaveGRD3Binary(AFileName, true); }
bool TGrid::SaveGRD3Binary(const QString &AFileName, bool) { throw NotYet(AFileName); }
void TGrid::SaveGRD3(const QString &AFileName) { SaveGRD3Binary(AFileName, true); }
void TGrid::SaveGRD3(const QString &AFileName, bool AShowProgress) { SaveGRD3Binary(AFileName, AShowProgress); }
void TGrid::SaveGRD3ASCII(const QString &AFileName) { throw NotYet(AFileName); }
void TGrid::SaveArcASCII(const QString &AFileName) { throw NotYet(AFileName); }
void TGrid::SaveVerticalMapper(const QString &AFileName) { throw NotYet(AFileName); }
void TGrid::UpdateSourceGRD3Binary(const TGrid &) { throw NotYet(FFileName); }
