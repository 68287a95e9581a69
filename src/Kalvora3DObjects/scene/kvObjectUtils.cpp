/*
 * Converts between scene and world coordinates through the project settings, keeps numbered backup
 * copies of project files, and works out slice corners, texture sizes and pointer hits on scene
 * planes. The object setters convert a world value first and then meet in SetObjectAbsoluteCoord,
 * which swaps one component of the absolute position. Both backup routines take numbers and order
 * from ListBackupFiles. Two pieces of state last between calls: the object file counter and the
 * viewer's registered plane intersector.
 */
#include "kvObjectUtils.h"

#include "kvUserQuestion.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraSettings.h"
#include "qmGrid.h"
#include "qmTypes.h"
#include "qmUtils.h"
#include "scene/kvGLScene.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextBlock>

#include <algorithm>

#include <unistd.h>

namespace {

// Shared by the whole process and held in a plain int without a lock, so the reset and the
// numbering have to come from one thread at a time.
int gObjectFileCounter = 0;

} // namespace

void ResetObjectFileCounter()
{
    gObjectFileCounter = 0;
}

int NextObjectFileNumber()
{
    return ++gObjectFileCounter;
}

// --- coordinates ------------------------------------------------------------------

double SceneXToEasting(double x)
{
    return ProjectSettings()->SceneXToEasting(x);
}

double SceneZToNorthing(double z)
{
    return ProjectSettings()->SceneZToNorthing(z);
}

double SceneYToElevation(double y)
{
    return ProjectSettings()->SceneYToElevation(y);
}

double EastingToSceneX(double easting)
{
    return ProjectSettings()->EastingToSceneX(easting);
}

double ElevationToSceneY(double elevation)
{
    return ProjectSettings()->ElevationToSceneY(elevation);
}

double NorthingToSceneZ(double northing)
{
    return ProjectSettings()->NorthingToSceneZ(northing);
}

double GetObjectAbsoluteEasting(const TGLBaseSceneObject *object)
{
    return SceneXToEasting(object->AbsolutePosition().x());
}

double GetObjectAbsoluteNorthing(const TGLBaseSceneObject *object)
{
    return SceneZToNorthing(object->AbsolutePosition().z());
}

double GetObjectAbsoluteElevation(const TGLBaseSceneObject *object)
{
    return SceneYToElevation(object->AbsolutePosition().y());
}

void SetObjectAbsoluteCoord(TGLBaseSceneObject *object, int component, double sceneValue)
{
    // Checked here because osg vectors index their components without a range check; a component
    // outside 0 to 2 leaves the object where it is.
    if (component < 0 || component > 2)
        return;
    osg::Vec3d p = object->AbsolutePosition();
    p[component] = sceneValue;
    object->SetAbsolutePosition(p);
}

void SetObjectAbsoluteEasting(TGLBaseSceneObject *object, double easting)
{
    SetObjectAbsoluteCoord(object, 0, EastingToSceneX(easting));
}

void SetObjectAbsoluteNorthing(TGLBaseSceneObject *object, double northing)
{
    SetObjectAbsoluteCoord(object, 2, NorthingToSceneZ(northing));
}

void SetObjectAbsoluteElevation(TGLBaseSceneObject *object, double elevation)
{
    SetObjectAbsoluteCoord(object, 1, ElevationToSceneY(elevation));
}

// --- backups ------------------------------------------------------------------------

void ListBackupFiles(const QString &fileName, std::vector<TekBackupFileInfo> *list, int &nextNumber)
{
    nextNumber = 0;
    const QFileInfo info(fileName);
    const QDir dir = info.absoluteDir();
    const QString prefix = info.fileName() + QStringLiteral(".Backup_");
    const QStringList matches = dir.entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Dirs | QDir::Hidden
                                                                               | QDir::System | QDir::NoDotAndDotDot);
    std::vector<TekBackupFileInfo> found;
    for (const QString &name : matches) {
        // The name filter ignores case unless QDir is told otherwise, so a name that differs in
        // case gets through it and is dropped here.
        if (!name.startsWith(prefix))
            continue;
        bool ok = false;
        const int number = name.mid(prefix.size()).toInt(&ok);
        if (!ok)
            continue; // not one of our copies
        // Copies numbered 1 and 3 give a next number of 4. The gap at 2 is not filled, which keeps
        // the order by number the order of age that DeleteOldBackupFiles depends on.
        nextNumber = std::max(nextNumber, number);
        found.push_back({dir.filePath(name), number});
    }
    ++nextNumber;
    // The next number is settled without the list, so CreateBackupFile passes null. Found copies
    // go in sorted order behind what the list already holds; earlier contents are not sorted in.
    if (list) {
        std::stable_sort(found.begin(), found.end(),
                         [](const TekBackupFileInfo &a, const TekBackupFileInfo &b) { return a.Number < b.Number; });
        list->insert(list->end(), found.begin(), found.end());
    }
}

// Tries a hard link first if the caller allows it and falls through to a real copy when the link
// fails, as on a file system without hard links. Passing AReplacedWhole for a file that is later
// written in place would change the backup too, because both names lead to the same bytes.
bool CreateBackupFile(const QString &fileName, bool AReplacedWhole)
{
    if (!QFileInfo::exists(fileName))
        return true;
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        g->ShowStatusText(QStringLiteral("Creating backup: ") + fileName);
    int next = 0;
    ListBackupFiles(fileName, nullptr, next);
    const QString target = fileName + QStringLiteral(".Backup_") + QString::number(next);
    if (QFileInfo::exists(target) && !QFile::remove(target))
        AskUser(QStringLiteral("Error deleting old backup file: ") + target, TMsgDlgType::mtError,
                TMsgDlgButtons{TMsgDlgBtn::mbOK});
    if (QFileInfo::exists(target))
        return true;
    // The earlier file keeps its bytes when it is replaced by a rename, so a
    // second name for it is as good as a copy.
    if (AReplacedWhole && QFileInfo(fileName).isFile()
        && ::link(QFile::encodeName(fileName).constData(), QFile::encodeName(target).constData()) == 0)
        return true;
    QFile source(fileName);
    if (source.copy(target) && QFileInfo::exists(target))
        return true;
    // A copy that failed is told to the user, who decides whether the save goes on.
    QFile::remove(target);
    const TModalResult answer =
        AskUser(QStringLiteral("Could not create backup file: ") + target + QLatin1Char('\n') + source.errorString()
                    + QLatin1Char('\n') + QStringLiteral("Proceed anyway?"),
                TMsgDlgType::mtWarning, TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo});
    return answer == TModalResult::mrYes;
}

bool DeleteOldBackupFiles(const QString &fileName)
{
    TekKalvoraGlobal *g = KalvoraGlobal();
    if (!g || !g->BackupDelete())
        return true;
    std::vector<TekBackupFileInfo> list;
    int next = 0;
    ListBackupFiles(fileName, &list, next);
    const int keep = std::max(0, g->BackupKeep());
    // With copies 1, 2, 3, 5 and 6 and two to keep, the surplus is 3 and the loop takes indices 0
    // to 2, the copies 1, 2 and 3. With fewer copies than the limit it is negative and the loop
    // does not run.
    const int surplus = static_cast<int>(list.size()) - keep;
    bool result = true;
    for (int i = 0; i < surplus; ++i) {
        const QString &copy = list[static_cast<std::size_t>(i)].FileName;
        if (MoveToRecycleBin(copy, 0) != 0) {
            AskUser(QStringLiteral("Could not move the old backup file to the trash: ") + copy, TMsgDlgType::mtError,
                    TMsgDlgButtons{TMsgDlgBtn::mbOK});
            result = false;
        }
    }
    return result;
}

// --- files ----------------------------------------------------------------------------

QString FindFileInProjectDir(const QString &storedPath, const QString &projectDir)
{
    std::vector<qsizetype> seps;
    for (qsizetype i = 0; i < storedPath.size(); ++i)
        if (storedPath.at(i) == QLatin1Char('\\') || storedPath.at(i) == QLatin1Char('/'))
            seps.push_back(i);
    // Also keeps the unsigned size() - 1 below from wrapping round when the path has no separator.
    if (seps.size() < 2)
        return QString();
    // From the second-to-last separator back to the second one.
    for (std::size_t k = seps.size() - 1; k-- > 1;) {
        // C:\data\proj\img\a.png has four separators: k starts at 2 with img/a.png and then takes
        // 1 with proj/img/a.png. The shortest tail comes first, so it wins when both files exist.
        QString tail = storedPath.mid(seps[k] + 1);
        tail.replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QString candidate = QDir(projectDir).filePath(tail);
        const QFileInfo fi(candidate);
        if (fi.exists() && fi.isFile())
            return QDir::cleanPath(candidate);
    }
    return QString();
}

// --- small routines ----------------------------------------------------------------------

int NextPowerOfTwo(int value)
{
    // A value of 300 gives 512 and one of 3000 gives 2048, where the doubling stops; zero and
    // negative values give 1.
    int p = 1;
    while (p < value && p < 2048)
        p *= 2;
    return p;
}

void ResizeGraphicToPowerOfTwo(QImage &image)
{
    if (image.isNull())
        return;
    const int w = NextPowerOfTwo(image.width());
    const int h = NextPowerOfTwo(image.height());
    if (w == image.width() && h == image.height())
        return;
    // Width and height are rounded separately, so the aspect ratio can change: 300 by 200 becomes
    // 512 by 256. Sides over 2048 shrink to it.
    image = image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void GetExtentSliceCorners(const TqmExtent &extent, int kind, double position, double marginEW, double marginNS,
                           double marginVertical, osg::Vec3f &p1, osg::Vec3f &p2, osg::Vec3f &p3, osg::Vec3f &p4,
                           osg::Vec3f &p5, osg::Vec3f &p6)
{
    const TekKalvoraSettings *s = ProjectSettings();
    // Scene X is the easting less the false easting. Scene Z runs against the northing, so the
    // north edge zn has the smaller Z. Elevation is used as scene Y unchanged.
    const double xm = extent.MidX() - s->FalseEasting();
    const double zm = s->FalseNorthing() - extent.MidY();
    const double ym = extent.MidZ();
    const double hx = extent.Width() / 2;
    const double hz = extent.Height() / 2;
    const double hy = extent.Depth() / 2;
    // With a scene middle of 300, a width of 200 and a margin of 10 the edges are 210 and 390.
    // Nothing clamps the margins: one above half the size makes the edges change places.
    const float xl = float(xm - hx + marginEW);
    const float xr = float(xm + hx - marginEW);
    const float zn = float(zm - hz + marginNS);
    const float zs = float(zm + hz - marginNS);
    const float yb = float(ym - hy + marginVertical);
    const float yt = float(ym + hy - marginVertical);
    // The two triangles share a diagonal, so two corners appear twice: point 4 repeats point 1,
    // and point 5 repeats point 3 for kind 1, or point 6 repeats point 2 for kinds 2 and 3. The
    // order of points sets which way the triangles face.
    switch (kind) {
    case 1: {
        const float p = float(position);
        p1.set(xl, p, zs);
        p2.set(xl, p, zn);
        p3.set(xr, p, zn);
        p4.set(xl, p, zs);
        p5.set(xr, p, zn);
        p6.set(xr, p, zs);
        break;
    }
    case 2: {
        const float z = float(s->FalseNorthing() - position);
        p1.set(xl, yb, z);
        p2.set(xr, yt, z);
        p3.set(xl, yt, z);
        p4.set(xl, yb, z);
        p5.set(xr, yb, z);
        p6.set(xr, yt, z);
        break;
    }
    case 3: {
        const float x = float(position - s->FalseEasting());
        p1.set(x, yb, zn);
        p2.set(x, yt, zs);
        p3.set(x, yt, zn);
        p4.set(x, yb, zn);
        p5.set(x, yb, zs);
        p6.set(x, yt, zs);
        break;
    }
    default: break;
    }
}

void GetGridCellSliceCorners(const TGrid &grid, int kind, int column, int row, int layer, double marginEW,
                             double marginNS, double marginVertical, osg::Vec3f &p1, osg::Vec3f &p2, osg::Vec3f &p3,
                             osg::Vec3f &p4, osg::Vec3f &p5, osg::Vec3f &p6)
{
    const double x = grid.CellMidX(column);
    const double y = grid.CellMidY(row);
    const double z = grid.CellMidZ(layer);
    const double hx = grid.NodeSpacingX() / 2;
    const double hy = grid.NodeSpacingY() / 2;
    const double hz = grid.NodeSpacingZ() / 2;
    const TqmExtent cell(x - hx, x + hx, y - hy, y + hy, z - hz, z + hz);
    double position = 0;
    switch (kind) {
    // The middle Z goes in as a scene Y, while the other two are world values that
    // GetExtentSliceCorners converts itself.
    case 1: position = z; break;
    case 2: position = y; break;
    case 3: position = x; break;
    default: return;
    }
    GetExtentSliceCorners(cell, kind, position, marginEW, marginNS, marginVertical, p1, p2, p3, p4, p5, p6);
}

namespace {
TekScreenPlaneIntersector &screenPlaneIntersector()
{
    // Built at the first call, so registering does not depend on the order in which globals are
    // set up. It starts empty, and the pointer queries then answer false.
    static TekScreenPlaneIntersector intersector;
    return intersector;
}

bool screenPointToPlane(int AX, int AY, bool AHorizontal, double APlaneCoord, osg::Vec3d &APoint)
{
    // Cleared first so that a false answer leaves the zero point. The intersector writes to a
    // local, which keeps a value it may set before failing away from the caller.
    APoint = osg::Vec3d(0, 0, 0);
    const TekScreenPlaneIntersector &f = screenPlaneIntersector();
    if (!f)
        return false;
    osg::Vec3d p;
    if (!f(AX, AY, AHorizontal, APlaneCoord, p))
        return false;
    APoint = p;
    return true;
}
} // namespace

void SetScreenPlaneIntersector(TekScreenPlaneIntersector AIntersector)
{
    // The function object stays until it is replaced, so a viewer that goes away has to register
    // an empty one before the things its intersector captured are gone.
    screenPlaneIntersector() = std::move(AIntersector);
}

bool ScreenPointToPlaneXZ(int AX, int AY, double ASceneY, osg::Vec3d &APoint)
{
    return screenPointToPlane(AX, AY, true, ASceneY, APoint);
}

bool ScreenPointToPlaneXY(int AX, int AY, double ASceneZ, osg::Vec3d &APoint)
{
    return screenPointToPlane(AX, AY, false, ASceneZ, APoint);
}
