// Camera bookmarks: the project XML, adding with the name prompt, and the
// bookmarks dialog.
#include "CameraTestFixtures.h"

#include "kvCameraBookmarks.h"
#include "kvKalvoraViewer.h"
#include "kvRecordingSceneUi.h"

#include <QDomDocument>
#include <QPushButton>
#include <QTableWidget>

using namespace cameratest;

namespace {

// Runs camera bookmarks through saving and loading as XML, list operations, adding from a camera
// and editing in the dialog. Bookmark makes the entries and hands them over as unique pointers,
// which the list takes on Add or Insert. Answer sets the reply to the name prompt, so it has to be
// called before the action that asks: AddNew or the dialog's rename button. The dialog works on
// the test's own list, so the effect of a button can be checked both in the grid and in the list.
class CameraBookmarksTest : public CameraTest
{
protected:
    // Answers the name prompts the bookmarks ask through the scene's
    // user-interface service.
    TekKvRecordingSceneUi FBookmarkUi;

    // The short parameters h and v become CompasAngle and VerticalAngle, in that order, after
    // easting, northing and elevation. Swapping two of them would still compile, as all five are
    // doubles.
    static std::unique_ptr<TekKvCameraBookmark> Bookmark(const QString &name, double e, double n, double z, double h,
                                                         double v)
    {
        auto b = std::make_unique<TekKvCameraBookmark>();
        b->DisplayName = name;
        b->Easting = e;
        b->Northing = n;
        b->Elevation = z;
        b->CompasAngle = h;
        b->VerticalAngle = v;
        return b;
    }

    // Answers every name prompt with the given text (or cancels).
    void Answer(bool ok, const QString &text, QString *caption = nullptr, QString *prompt = nullptr)
    {
        // The lambda copies the text and the two pointers, not the strings they point to, so
        // caption and prompt must outlive the last prompt that is answered. A cancel returns false
        // and leaves value as the caller passed it. A later call to Answer replaces this reply.
        FBookmarkUi.TextAnswer = [=](const QString &c, const QString &p, QString &value) {
            if (caption)
                *caption = c;
            if (prompt)
                *prompt = p;
            if (ok)
                value = text;
            return ok;
        };
    }
};

TEST_F(CameraBookmarksTest, XmlRoundTripRoundsToTwoDecimals)
{
    TekKvCameraBookmarks list;
    list.Add(Bookmark(QStringLiteral("Lake"), 501234.567, 6201000.004, 55.556, 123.456, -12.346));
    list.Add(Bookmark(QStringLiteral(""), 1, 2, 3, 4, 5));
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("Project"));
    doc.appendChild(root);
    // The numbers are rounded as they are written, so the loss is permanent: 123.456 is stored as
    // 123.46, -12.346 as -12.35 and 6201000.004 as 6201000.
    list.SaveXML(doc, root);
    const QString text = doc.toString();
    EXPECT_TRUE(text.contains(QStringLiteral("<CompasAngle>123.46</CompasAngle>"))) << text.toStdString();

    QDomDocument back;
    ASSERT_TRUE(back.setContent(text));
    TekKvCameraBookmarks read;
    // This entry is there to be lost. Loading replaces the list instead of adding to it, so the
    // count afterwards is 2 and not 3.
    read.Add(Bookmark(QStringLiteral("old"), 0, 0, 0, 0, 0));
    read.LoadXML(back, back.documentElement(), QLatin1Char('.'));
    ASSERT_EQ(read.Count(), 2);
    const TekKvCameraBookmark *b = read.Items(0);
    EXPECT_EQ(b->DisplayName, QStringLiteral("Lake"));
    EXPECT_DOUBLE_EQ(b->Easting, 501234.57);
    EXPECT_DOUBLE_EQ(b->Northing, 6201000.0);
    EXPECT_DOUBLE_EQ(b->Elevation, 55.56);
    EXPECT_DOUBLE_EQ(b->CompasAngle, 123.46);
    EXPECT_DOUBLE_EQ(b->VerticalAngle, -12.35);
    EXPECT_EQ(read.Items(1)->DisplayName, QString());
    EXPECT_EQ(read.Items(1)->VerticalAngle, 5);
}

TEST_F(CameraBookmarksTest, EmptyListAndMissingNodeAndMissingValues)
{
    TekKvCameraBookmarks list;
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("Project"));
    doc.appendChild(root);
    list.SaveXML(doc, root);
    // An empty list still writes its node, just without children.
    QDomElement node = root.firstChildElement(QStringLiteral("CameraBookmarks"));
    ASSERT_FALSE(node.isNull());
    EXPECT_FALSE(node.hasChildNodes());

    // A project without the node empties a list that had bookmarks.
    list.Add(Bookmark(QStringLiteral("x"), 1, 2, 3, 4, 5));
    QDomDocument none;
    ASSERT_TRUE(none.setContent(QStringLiteral("<Project/>")));
    list.LoadXML(none, none.documentElement(), QLatin1Char('.'));
    EXPECT_EQ(list.Count(), 0);

    // Every child is a bookmark; missing values read as empty text and 0.
    QDomDocument sparse;
    ASSERT_TRUE(sparse.setContent(QStringLiteral("<Project><CameraBookmarks><CameraBookmark>"
                                                 "<Easting>10,5</Easting></CameraBookmark><Other/>"
                                                 "</CameraBookmarks></Project>")));
    // The decimal separator is supplied by the caller, and with a comma "10,5" reads as 10.5. The
    // element named Other counts as a second bookmark, because the children are not filtered by
    // name.
    list.LoadXML(sparse, sparse.documentElement(), QLatin1Char(','));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Items(0)->Easting, 10.5);
    EXPECT_EQ(list.Items(0)->DisplayName, QString());
    EXPECT_EQ(list.Items(1)->Northing, 0);
}

TEST_F(CameraBookmarksTest, AddNewAsksForTheName)
{
    TekKvCamera c;
    c.SetEasting(501000);
    c.SetNorthing(6201000);
    c.SetElevation(150);
    c.SetCompasAngle(45);
    c.SetVerticalAngle(-20);
    TekKvCameraBookmarks list;

    QString caption, prompt;
    Answer(false, QString(), &caption, &prompt);
    // A cancelled prompt makes AddNew return false and leaves the list as it was. The prompt's
    // texts are recorded even so, since the reply stores them before it looks at ok.
    EXPECT_FALSE(list.AddNew(&c));
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(caption, QStringLiteral("New Camera Bookmark"));
    EXPECT_EQ(prompt, QStringLiteral("Name for new camera bookmark"));

    // Accepting an empty name is not the same as cancelling: the bookmark is added, with no name.
    // No pointers are passed this time, so caption and prompt keep the earlier texts.
    Answer(true, QString());
    EXPECT_TRUE(list.AddNew(&c));
    ASSERT_EQ(list.Count(), 1);
    const TekKvCameraBookmark *b = list.First();
    EXPECT_EQ(b->DisplayName, QString());
    // The bookmark holds the camera's full project coordinates and angles as they were when it was
    // added.
    EXPECT_NEAR(b->Easting, 501000, 1e-6);
    EXPECT_NEAR(b->Northing, 6201000, 1e-6);
    EXPECT_NEAR(b->Elevation, 150, 1e-6);
    EXPECT_NEAR(b->CompasAngle, 45, 1e-9);
    EXPECT_NEAR(b->VerticalAngle, -20, 1e-9);
}

TEST_F(CameraBookmarksTest, ListOperations)
{
    TekKvCameraBookmarks list;
    EXPECT_EQ(list.First(), nullptr);
    EXPECT_EQ(list.Last(), nullptr);
    list.Add(Bookmark(QStringLiteral("a"), 0, 0, 0, 0, 0));
    list.Add(Bookmark(QStringLiteral("c"), 0, 0, 0, 0, 0));
    // Index 1 puts the new entry in front of the one already there, so the order becomes a, b, c.
    list.Insert(1, Bookmark(QStringLiteral("b"), 0, 0, 0, 0, 0));
    EXPECT_EQ(list.Items(1)->DisplayName, QStringLiteral("b"));
    TekKvCameraBookmark *b = list.Items(1);
    EXPECT_EQ(list.IndexOf(b), 1);
    // Extract takes the entry out of the list and hands its ownership to the caller. The object
    // lives on in taken, so the pointer b can still be compared and looked up below.
    std::unique_ptr<TekKvCameraBookmark> taken = list.Extract(b);
    EXPECT_EQ(taken.get(), b);
    EXPECT_EQ(list.Count(), 2);
    // Remove returns the index the entry had, or -1 if it is not in the list. With a and c left,
    // removing the last one returns 1.
    EXPECT_EQ(list.Remove(b), -1);
    EXPECT_EQ(list.Remove(list.Last()), 1);
    EXPECT_EQ(list.Last()->DisplayName, QStringLiteral("a"));
}

TEST_F(CameraBookmarksTest, EditorButtonsFollowSelectionAndCamera)
{
    TekKvCameraBookmarks list;
    list.Add(Bookmark(QStringLiteral("one"), 501100, 6201100, 110, 10, -10));
    list.Add(Bookmark(QStringLiteral("two"), 501200, 6201200, 120, 20, -20));

    TfKvCameraBookmarksEditor editor;
    editor.SetCameraBookmarks(&list);
    // The grid is filled from the list handed over just before, one row per bookmark. Column 0 is
    // the name, columns 1 to 5 are the numbers with two decimals.
    editor.FillGrid();
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Camera Bookmarks"));
    EXPECT_EQ(editor.Grid()->columnCount(), 6);
    EXPECT_EQ(editor.Grid()->horizontalHeaderItem(4)->text(), QStringLiteral("H Angle"));
    ASSERT_EQ(editor.Grid()->rowCount(), 2);
    EXPECT_EQ(editor.Grid()->item(1, 1)->text(), QStringLiteral("501200.00"));
    EXPECT_EQ(editor.Grid()->item(1, 5)->text(), QStringLiteral("-20.00"));
    EXPECT_TRUE(editor.Grid()->isEnabled());
    // No viewer is current, so no camera: nothing to move.
    editor.Grid()->selectRow(1);
    EXPECT_TRUE(editor.bDelete()->isEnabled());
    EXPECT_FALSE(editor.bMoveTo()->isEnabled());
    EXPECT_TRUE(editor.bRename()->isEnabled());

    TekKvCamera c;
    editor.SetKvCamera(&c);
    // Refreshes the buttons after the camera is set, so that moving becomes possible for the row
    // that is already selected.
    editor.UpdateButtons();
    EXPECT_TRUE(editor.bMoveTo()->isEnabled());
    // Moves the camera to the selected row, the second bookmark, which has easting 501200 and
    // compass angle 20.
    editor.bMoveTo()->click();
    EXPECT_NEAR(c.Easting(), 501200, 1e-6);
    EXPECT_NEAR(c.CompasAngle(), 20, 1e-9);

    QString caption, prompt;
    Answer(true, QStringLiteral("renamed"), &caption, &prompt);
    // The new name must reach both the bookmark and its grid cell, as the grid holds its own copy
    // of the text.
    editor.bRename()->click();
    EXPECT_EQ(caption, QStringLiteral("Rename"));
    EXPECT_EQ(prompt, QStringLiteral("New Bookmark Name"));
    EXPECT_EQ(list.Items(1)->DisplayName, QStringLiteral("renamed"));
    EXPECT_EQ(editor.Grid()->item(1, 0)->text(), QStringLiteral("renamed"));

    // Typed cell text is not stored.
    editor.Grid()->item(0, 0)->setText(QStringLiteral("typed"));
    EXPECT_EQ(list.Items(0)->DisplayName, QStringLiteral("one"));

    editor.bDelete()->click();
    // Row 0 is selected explicitly, so the second delete does not depend on what is selected after
    // the first.
    editor.Grid()->selectRow(0);
    editor.bDelete()->click();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(editor.Grid()->rowCount(), 0);
    // Once the last bookmark is gone the grid itself is disabled, and so are the buttons that need
    // a row, even though a camera is still set.
    EXPECT_FALSE(editor.Grid()->isEnabled());
    EXPECT_FALSE(editor.bDelete()->isEnabled());
    EXPECT_FALSE(editor.bMoveTo()->isEnabled());
}

} // namespace
