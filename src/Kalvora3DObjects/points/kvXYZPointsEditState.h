#pragma once
// The editing state of a point set (private to the point-set library).
#include "kvSqlConnection.h"
#include "kvXYZPoint.h"

#include <QHash>
#include <QUuid>
#include <QVariant>

#include <algorithm>
#include <memory>
#include <vector>

class TGLBaseSceneObject;

class TekKvDatasetTabular;

inline const char *const EditColumns[] = {
    "uid",      "xypoint",           "",       "zstd",    "pointtype",  "quality",       "snapid",
    "snaptype", "selected",          "remark", "value",   "pointvalue", "pointvaluestd", "origintype",
    "accepted", "importdescription", "author", "editdate"};
enum EditField {
    efUID,
    efXYPoint,
    efZ,
    efZSTD,
    efPointType,
    efQuality,
    efSnapID,
    efSnapType,
    efSelected,
    efRemark,
    efValue,
    efPointValue,
    efPointValueSTD,
    efOriginType,
    efAccepted,
    efImportDescription,
    efAuthor,
    efEditDate,
    efCount
};

struct TekXYZPointsEditState
{
    TekKvDatasetTabular *DatasetTabular = nullptr;
    std::unique_ptr<TSqlQuery> Dataset;
    int Fields[efCount];
    bool FieldsBound = false;
    bool UpdatingDataset = false;
    bool Interpolated = false;
    int HighestID = -1;
    // Record number by UID key; rebuilt after a record went.
    mutable QHash<QString, qint64> UidIndex;
    mutable bool UidIndexValid = false;
    // Positions and records of the selected points when a move began.
    struct TBefore
    {
        int Index;
        double E, N, Z;
        std::vector<QVariant> Record;
        TekXYZPoint Point;
    };
    std::vector<TBefore> BeforeMove;
    // The selected points in selection order.
    std::vector<QUuid> Selection;
    // Dragging with the move tool: the dragged point's position when the
    // button went down, the last pointer positions on the horizontal (XZ)
    // and vertical (XY) scene planes, and whether Alt was held.
    bool Dragging = false;
    bool EditSnapped = false;
    bool LastAlt = false;
    double DragStart[3] = {0, 0, 0};
    double LastXZ[3] = {0, 0, 0}, LastXY[3] = {0, 0, 0};
    bool LastXZValid = false, LastXYValid = false;
    // The scene object the insert marker was last snapped from.
    TGLBaseSceneObject *SnapObject = nullptr;
    TekXYZPointsEditState() { std::fill(std::begin(Fields), std::end(Fields), -1); }
};
