#pragma once
// The well database as the well editor sees it: the four tables, their required
// and simple-view fields, the grid views and the model interface.
#include "kvErrors.h"

#include <QString>
#include <QStringList>

class QSqlQuery;
class QSqlTableModel;

namespace mardoc {

// Views of the borehole grid and the child-table grid.
enum class TViewSelected { Standard = 0, Simple = 1 };

inline const QString cBOREHOLE = QStringLiteral("BOREHOLE");
inline const QString cLITHSAMP = QStringLiteral("LITHSAMP");
inline const QString cSCREEN = QStringLiteral("SCREEN");
inline const QString cWATLEVEL = QStringLiteral("WATLEVEL");
inline const QString cBOREHOLENO = QStringLiteral("BOREHOLENO");

// Fields whose presence makes a table usable and whose values a post demands.
inline const QStringList RequiredWells{"BOREHOLENO", "XUTM", "YUTM", "ELEVATION"};
inline const QStringList RequiredLayers{"BOREHOLENO", "SAMPLENO", "TOP", "ROCKSYMBOL"};
inline const QStringList RequiredScreens{"BOREHOLENO", "SCREENNO", "TOP", "BOTTOM"};
inline const QStringList RequiredWatLev{"BOREHOLENO", "INTAKENO", "WATLEVELNO", "WATLEVMSL"};
// Fields of the Simple view.
inline const QStringList SimpleViewWells{"BOREHOLENO", "XUTM", "YUTM", "ELEVATION", "TOTALDESCR"};
inline const QStringList SimpleViewLayers{"BOREHOLENO", "SAMPLENO", "TOP", "BOTTOM", "ROCKSYMBOL"};
inline const QStringList SimpleViewScreens{"BOREHOLENO", "SCREENNO", "TOP", "BOTTOM", "INTAKENO"};
inline const QStringList SimpleViewWatLev{"BOREHOLENO", "INTAKENO", "WATLEVELNO", "TIMEOFMEAS", "WATLEVMSL"};

// The required fields of one of the four tables (empty for any other name).
QStringList RequiredFieldsOf(const QString &ATable);

// A failed database operation (open, query, write).
class EWellDBError : public kv::EKvError
{
public:
    using kv::EKvError::EKvError;
};

// A post refused because another user changed or deleted a row since it was
// read: the row in the data set and its name.
struct TPostConflict
{
    int Row = -1;
    QString Name;
};

// The model behind the well editor: opens the database, checks its tables and
// hands out the data sets of the grids and the plot.
class IGeoWellDBInterface
{
public:
    virtual ~IGeoWellDBInterface() = default;
    virtual void OpenDB(bool AOpen, const QString &ADBPath) = 0;
    virtual bool ValidateUniqueValue(const QString &ATable, const QString &AField, const QString &AValue) = 0;
    virtual bool ValidateDB(QString &AMessage, bool &HasLayers, bool &HasScreen, bool &HasWaterlev) = 0;
    // Editable borehole list (ADataset left unchanged without a BOREHOLE table).
    virtual bool DatasetBorehole(QSqlTableModel *&ADataset, const QString &TableId, const QString &SearchId) = 0;
    // Editable rows of one child table for the given borehole numbers.
    virtual bool DatasetTables(QSqlTableModel *&ADataset, const QString &TableId, const QStringList &StringIds) = 0;
    // Plot queries for the first borehole number; nil when the table is not supported.
    virtual bool DatasetSeriesBorehole(QSqlQuery *&ADataset, const QStringList &StringIds) = 0;
    virtual bool DatasetSeriesLayers(QSqlQuery *&ADataset, const QStringList &StringIds) = 0;
    virtual bool DatasetSeriesScreens(QSqlQuery *&ADataset, const QStringList &StringIds) = 0;
    virtual bool DatasetSeriesWaterLev(QSqlQuery *&ADataset, const QStringList &StringIds) = 0;
    virtual void OnBeforePostTables(const QString &ATableId, QSqlTableModel *ADataset, int ARow) = 0;
    virtual void WellsViewSelector(TViewSelected ViewSelected) = 0;
    virtual void TablesViewSelector(TViewSelected ViewSelected) = 0;

    // Writes the pending edits of a data set in one transaction; on failure the
    // transaction is rolled back, the edits stay pending and AError holds the
    // database's message. A row that another user changed or deleted since it
    // was read is not overwritten: the post fails and AConflict names the row.
    virtual bool PostDataset(QSqlTableModel *ADataset, QString &AError, TPostConflict *AConflict = nullptr) = 0;
    // The fields a grid shows in the current view (all fields in the Standard view).
    virtual QStringList ViewFields(const QString &ATableId) const = 0;
    virtual bool IsOpen() const = 0;
    // A note for the user about the opened file (an imported copy), or empty.
    virtual QString OpenNote() const = 0;
};

} // namespace mardoc
