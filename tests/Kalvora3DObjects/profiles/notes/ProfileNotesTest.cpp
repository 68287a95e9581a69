// The notes of a profile: kept with the project (XML and one picture cache
// file per note) and read back equal, together with a drawing saved as an
// ".apo" file next to the project; IDs that are not GUIDs never become file
// names; each note's XML stands on its own.
#include "FenceTestSupport.h"
#include "SceneObjectFixtures.h"
#include "TestAnswers.h"
#include "ekAnnotationPaintObjs.h"
#include "ekKvFenceProfileAnnotations.h"
#include "kvBaseProject.h"
#include "kvCacheFile.h"
#include "kvCacheManager.h"
#include "kvClassRegistry.h"
#include "kvFilerEditor.h"
#include "kvKalvoraManager.h"

#include <QDir>
#include <QDomDocument>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace fencetest;

namespace {

// Looks through the direct children of the scene's root for the first group object. Every
// TekKvObject passes the cast, so the class name decides; deeper levels are not searched, and the
// result is null when no child matches.
TekKvObject *ObjectsGroup(TekKalvora *AScene)
{
    TGLBaseSceneObject *roots = AScene->RootObjects();
    for (int i = 0; i < roots->Count(); ++i)
        if (auto *o = dynamic_cast<TekKvObject *>(roots->Children(i)))
            if (o->ClassName() == QLatin1String("TekKvRootObject"))
                return o;
    return nullptr;
}

// A picture with a coloured frame and a diagonal, distinct per seed.
QImage Picture(int AWidth, int AHeight, int ASeed)
{
    // The size and the seed fully determine the picture, so a test can draw the expected image
    // again instead of keeping the first one. Seed 1 gives the pen colour (40, 20, 170), seed 2
    // gives (80, 20, 140).
    QImage img(AWidth, AHeight, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(QColor(ASeed * 40 % 256, 20, 200 - ASeed * 30));
    // A one pixel outline covers one pixel more than the width and height passed in. For 320 x 200
    // the rectangle 319 x 199 ends on column 319 and row 199, the last ones inside the image.
    p.drawRect(0, 0, AWidth - 1, AHeight - 1);
    p.drawLine(0, 0, AWidth - 1, AHeight - 1);
    return img;
}

// QImage's comparison also looks at the pixel format, so both sides are brought to RGB32 first. A
// picture read from a file in another format still counts as equal if its colours are, and a null
// picture never equals a drawn one.
bool SamePixels(const QImage &A, const QImage &B)
{
    return A.size() == B.size() && A.convertToFormat(QImage::Format_RGB32) == B.convertToFormat(QImage::Format_RGB32);
}

// 38 characters with the braces; the accepted forms further down are derived from it.
const QString kGood = QStringLiteral("{0F8FAD5B-D9CB-469F-A165-70867728950E}");

} // namespace

// Builds a base project with one profile, gives it three notes, saves, empties the scene and loads
// the file again. The notes are then matched by ID, and every field is compared with the table
// they were made from. The drawing takes a separate path through its own save and load and is not
// part of the project file.
TEST(ProfileNotes, SavedWithTheProjectAndReadBackEqual)
{
    kvtest::TAnswers answers;
    scenetest::SceneFixture fx;
    // Both registrations come before the profile is created from its class name below.
    RegisterBaseKvObjectClasses();
    RegisterFenceKvObjectClasses();
    CreateBaseProject(fx.Scene.get(), true, false, false, false, false, true, TqmExtent(0, 1000, 0, 1000));
    TekKvObject *root = ObjectsGroup(fx.Scene.get());
    ASSERT_NE(root, nullptr);
    auto *profile =
        dynamic_cast<TekKvFenceProfile *>(CreateKvObjectByClassName(QStringLiteral("TekKvFenceProfile"), root));
    ASSERT_NE(profile, nullptr);
    root->AddChild(profile);
    SetNodes(*profile, {{100, 100}, {700, 100}});

    // One row serves twice: as the input of a note and as the expected values after loading.
    struct Note
    {
        QString Name;
        double Bottom, Top, Left, Right;
        bool Visible;
        QSize Size;
    };
    // Names in the Western code page, coordinates that are not round in binary.
    const Note notes[] = {
        {QStringLiteral("Bemærk: sø – 5 €"), -50.125, 150.3, 12.7, 612.01, true, {320, 200}},
        {QStringLiteral("Hidden"), -10, 10, 0.1, 0.2, false, {17, 9}},
        {QStringLiteral("Ærø «grænse»"), 1e-3, 2e5, -33.3, 1234.5678, true, {64, 64}},
    };
    std::vector<QString> ids;
    int seed = 0;
    for (const Note &n : notes) {
        // Seeds run 1, 2, 3 in the order of the table; the check after loading counts the same way
        // to draw the same pictures.
        const QImage img = Picture(n.Size.width(), n.Size.height(), ++seed);
        auto a = std::make_unique<TekKvFenceProfileAnnotation>(TekKvFenceProfileAnnotations::NewID(), n.Name, &img,
                                                               n.Bottom, n.Top, n.Left, n.Right, n.Visible);
        // The ID is taken before the move, because the pointer is empty afterwards.
        ids.push_back(a->ID);
        profile->Annotations()->AddAnnotation(std::move(a));
    }

    QTemporaryDir tmp;
    const QString file = tmp.filePath(QStringLiteral("notes.kvmod"));
    // A drawing of the editor, next to the project: a text in the Western
    // code page and a picture.
    TActivePaintObjects drawing;
    drawing.SetWidth(320);
    drawing.SetHeight(200);
    auto text = std::make_unique<tPaintObject>();
    text->SetTyp(ptText);
    text->SetText(QStringLiteral("Grundvand ½ m² — ±5 ‰"));
    text->SetFontName(QStringLiteral("Ærial"));
    drawing.Objects().push_back(std::move(text));
    auto pic = std::make_unique<tPaintObject>();
    pic->SetTyp(ptImg);
    // The second corner matches the 40 x 30 picture loaded into the object.
    pic->SetX2(40);
    pic->SetY2(30);
    pic->LoadImg(Picture(40, 30, 7));
    drawing.Objects().push_back(std::move(pic));
    // The name passed in ends in ".txt" while the file is written as ".apo". The returned name is
    // the one to use for reading back.
    const QString apo = drawing.SaveToFile(tmp.filePath(QStringLiteral("notes.txt")));
    EXPECT_EQ(apo, tmp.filePath(QStringLiteral("notes.apo")));

    TfKalvoraFilerEditor *filer = KalvoraFilerEditor();
    ASSERT_TRUE(filer->Save(file, false)) << filer->LastError().toStdString();
    // With the scene emptied, the profile found after loading must come from the file. The
    // pointers root and profile are not to be used from here on.
    DeleteAllSceneObjects(fx.Scene.get());
    ASSERT_TRUE(filer->Load(file)) << filer->LastError().toStdString();

    // The loaded profile is a new object, so it is fetched from the manager. A count of two would
    // mean that the old one survived.
    const auto profiles = TekKalvoraManager::GetKvObjectsOf<TekKvFenceProfile>();
    ASSERT_EQ(profiles.size(), 1u) << answers.Texts.join(QLatin1Char('|')).toStdString();
    const TekKvFenceProfileAnnotations &back = *profiles[0]->Annotations();
    ASSERT_EQ(back.AnnotationCount(), 3);
    // Restarted so that row i is compared with the picture of seed i + 1, as when the notes were
    // made.
    seed = 0;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const Note &n = notes[i];
        SCOPED_TRACE(n.Name.toStdString());
        // The lookup goes by ID, so the order of the notes after loading is not checked here.
        const TekKvFenceProfileAnnotation *a = back.Find(ids[i]);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->DisplayName, n.Name);
        // The four edges are compared exactly, without a tolerance. The file must therefore keep
        // enough digits: 1234.5678 written with six significant digits would come back as 1234.57
        // and fail.
        EXPECT_EQ(a->Bottom, n.Bottom);
        EXPECT_EQ(a->Top, n.Top);
        EXPECT_EQ(a->Left, n.Left);
        EXPECT_EQ(a->Right, n.Right);
        EXPECT_EQ(a->Visible, n.Visible);
        EXPECT_TRUE(SamePixels(a->Bitmap(), Picture(n.Size.width(), n.Size.height(), ++seed)));
    }

    TActivePaintObjects read;
    read.LoadFromFile(apo);
    ASSERT_EQ(read.Objects().size(), 2u);
    EXPECT_EQ(read.Objects()[0]->Text(), QStringLiteral("Grundvand ½ m² — ±5 ‰"));
    EXPECT_EQ(read.Objects()[0]->FontName(), QStringLiteral("Ærial"));
    EXPECT_TRUE(SamePixels(read.Objects()[1]->Picture(), Picture(40, 30, 7)));
}

// Each bad ID is tried at three places: the check itself, the making of the file name, and the
// adding of a note. The last two must throw rather than alter the ID.
TEST(ProfileNotes, OnlyGuidsBecomeFileNames)
{
    // Besides path parts, the list holds near misses of a GUID: one brace missing at either end,
    // the letter G as a digit, no hyphens, a leading space. The trailing newline catches a pattern
    // ending in "$", which also matches just before a final newline.
    const QString bad[] = {QStringLiteral("../x"),
                           QStringLiteral("..\\x"),
                           QString(),
                           QStringLiteral("note"),
                           QStringLiteral("/etc/passwd"),
                           QStringLiteral("{0F8FAD5B-D9CB-469F-A165-70867728950E}/../../x"),
                           QStringLiteral("../{0F8FAD5B-D9CB-469F-A165-70867728950E}"),
                           QStringLiteral("{0F8FAD5B-D9CB-469F-A165-70867728950E"),
                           QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E}"),
                           QStringLiteral("{0F8FAD5B-D9CB-469F-A165-70867728950G}"),
                           QStringLiteral("{0F8FAD5BD9CB469FA16570867728950E}"),
                           QStringLiteral(" {0F8FAD5B-D9CB-469F-A165-70867728950E}"),
                           QStringLiteral("{0F8FAD5B-D9CB-469F-A165-70867728950E}\n")};
    for (const QString &id : bad) {
        SCOPED_TRACE(id.toStdString());
        EXPECT_FALSE(TekKvFenceProfileAnnotations::IsGuidID(id));
        EXPECT_THROW(TekKvFenceProfileAnnotations::CacheFileName(id), EAnnotationError);
        // A fresh list for each ID, so the count of 0 below shows that the refused note was not
        // kept.
        TekKvFenceProfileAnnotations notes;
        EXPECT_THROW(notes.AddAnnotation(std::make_unique<TekKvFenceProfileAnnotation>(id, QStringLiteral("n"), nullptr,
                                                                                       0, 1, 0, 1, true)),
                     EAnnotationError);
        EXPECT_EQ(notes.AnnotationCount(), 0);
    }
    // Lower case and the form without braces are valid too; mid(1, 36) cuts off just the two
    // braces. The file name is the ID exactly as given plus ".bmp", with no change of case or
    // braces.
    for (const QString &id : {kGood, kGood.toLower(), kGood.mid(1, 36), TekKvFenceProfileAnnotations::NewID()}) {
        SCOPED_TRACE(id.toStdString());
        EXPECT_TRUE(TekKvFenceProfileAnnotations::IsGuidID(id));
        EXPECT_EQ(TekKvFenceProfileAnnotations::CacheFileName(id), id + QStringLiteral(".bmp"));
    }
}

TEST(ProfileNotes, EachNoteOfTheXmlStandsOnItsOwn)
{
    const QString xml =
        QStringLiteral("<Object><Annotations>"
                       "<Annotation><FID>%1</FID><DisplayName>First</DisplayName><Top>10,5</Top><Bottom>-3,25</Bottom>"
                       "<Left>1</Left><Right>2</Right><Visible>true</Visible></Annotation>"
                       // No FID, no name, no Visible: a new GUID and the defaults, not the first note's values.
                       "<Annotation><Top>7</Top></Annotation>"
                       // An ID that would leave the cache folder: replaced by a GUID.
                       "<Annotation><FID>../../evil</FID><DisplayName>Evil</DisplayName></Annotation>"
                       "</Annotations></Object>")
            .arg(kGood);
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(xml));
    TekKvFenceProfileAnnotations notes;
    // The element passed is the parent of the Annotations node, and the last argument is the
    // decimal separator of the text: with a comma "10,5" reads as 10.5.
    notes.LoadXML(doc, doc.documentElement(), QLatin1Char(','));
    ASSERT_EQ(notes.AnnotationCount(), 3);
    const TekKvFenceProfileAnnotation *first = notes.Items(0);
    EXPECT_EQ(first->ID, kGood);
    EXPECT_EQ(first->Top, 10.5);
    EXPECT_EQ(first->Bottom, -3.25);
    EXPECT_TRUE(first->Visible);
    const TekKvFenceProfileAnnotation *second = notes.Items(1);
    EXPECT_TRUE(TekKvFenceProfileAnnotations::IsGuidID(second->ID));
    EXPECT_NE(second->ID, kGood);
    EXPECT_EQ(second->DisplayName, QString());
    EXPECT_EQ(second->Top, 7);
    // The first note has -3.25 here and is visible, so values carried over from one note to the
    // next would show in this line and the next.
    EXPECT_EQ(second->Bottom, 0);
    EXPECT_FALSE(second->Visible);
    const TekKvFenceProfileAnnotation *third = notes.Items(2);
    // Only the ID is replaced; the note itself and its name are kept.
    EXPECT_EQ(third->DisplayName, QStringLiteral("Evil"));
    EXPECT_TRUE(TekKvFenceProfileAnnotations::IsGuidID(third->ID));
    EXPECT_NE(third->ID, second->ID);

    // A profile without notes writes an empty node and reads back none.
    QDomDocument empty;
    QDomElement node = empty.createElement(QStringLiteral("Object"));
    empty.appendChild(node);
    TekKvFenceProfileAnnotations none;
    none.SaveXML(empty, node);
    const QDomElement written = node.firstChildElement(QStringLiteral("Annotations"));
    ASSERT_FALSE(written.isNull());
    EXPECT_FALSE(written.hasChildNodes());
    // The three notes of the first document go first, so the count of 0 below does not depend on
    // whether loading empties the list.
    notes.Clear();
    notes.LoadXML(empty, node, QLatin1Char('.'));
    EXPECT_EQ(notes.AnnotationCount(), 0);

    // One ID twice: the second note is refused.
    QDomDocument twice;
    // arg() replaces every %1, so both notes carry the same ID.
    ASSERT_TRUE(twice.setContent(QStringLiteral("<Object><Annotations><Annotation><FID>%1</FID></Annotation>"
                                                "<Annotation><FID>%1</FID></Annotation></Annotations></Object>")
                                     .arg(kGood)));
    TekKvFenceProfileAnnotations dup;
    // Unlike an ID that is no GUID, which loading replaces, a repeated valid ID makes the load
    // throw.
    EXPECT_THROW(dup.LoadXML(twice, twice.documentElement(), QLatin1Char('.')), EAnnotationError);
}

TEST(ProfileNotes, PicturesLiveInTheCacheWrittenWholeAndDroppedWithTheirNote)
{
    QTemporaryDir tmp;
    TekKvCacheManager cache(QStringLiteral("TekKvFenceProfile"));
    cache.SetCacheFolder(tmp.path());
    TekKvFenceProfileAnnotations notes;
    // Both notes share this picture, so the loop over the cache files need not know which file
    // belongs to which note.
    const QImage img = Picture(30, 20, 3);
    const QString a = TekKvFenceProfileAnnotations::NewID();
    const QString b = TekKvFenceProfileAnnotations::NewID();
    notes.AddAnnotation(std::make_unique<TekKvFenceProfileAnnotation>(a, "A", &img, 0, 1, 0, 1, true));
    notes.AddAnnotation(std::make_unique<TekKvFenceProfileAnnotation>(b, "B", &img, 0, 1, 0, 1, true));
    notes.SaveCache(cache);
    ASSERT_EQ(cache.Count(), 2);
    // Only the pictures themselves are in the folder (no temporary left).
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files).size(), 2);
    for (int i = 0; i < cache.Count(); ++i) {
        const QString full = cache.Items(i)->FileNameFull();
        // Each file lies directly in the cache folder, not in a folder below or beside it.
        EXPECT_TRUE(QFileInfo(full).absolutePath() == QFileInfo(tmp.path()).absoluteFilePath());
        EXPECT_TRUE(SamePixels(QImage(full, "BMP"), img));
    }
    // Read back; a note whose file is gone keeps an empty picture.
    QFile::remove(cache.GetCacheFile(TekKvFenceProfileAnnotations::CacheFileName(b), false)->FileNameFull());
    // Emptied in memory, so the picture found after loading can only come from the file. The other
    // note keeps its picture in memory, and its null picture afterwards shows that loading clears
    // it when the file is missing.
    notes.Find(a)->SetBitmap(QImage());
    notes.LoadCache(cache);
    EXPECT_TRUE(SamePixels(notes.Find(a)->Bitmap(), img));
    EXPECT_TRUE(notes.Find(b)->Bitmap().isNull());
    // A deleted note's picture leaves the cache list at the next save.
    notes.DeleteAnnotation(b);
    notes.DeleteAnnotation(QStringLiteral("unknown")); // ignored
    notes.SaveCache(cache);
    EXPECT_EQ(cache.Count(), 1);
    // The entry left is that of the note still in the list.
    EXPECT_EQ(cache.Items(0)->FileNameShort(), TekKvFenceProfileAnnotations::CacheFileName(a));
}
