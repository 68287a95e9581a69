// The sub-object list of the object editors.
#include "SceneObjectFixtures.h"
#include "kvSubObjectPlanes.h"

#include "kvSubObjectsFrame.h"
#include "qmUtils.h"

#include <kvUserHelp.h>

#include <QAction>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace scenetest;

namespace {

// Stands in for the document sub-object of the plane documents.
class DocSubObject : public TestSubObject
{
public:
    using TestSubObject::TestSubObject;
    QString ClassName() const override { return QStringLiteral("TekSubObjectPlaneDoc"); }
    // Counts the call and returns no widget, so adding a sub-object opens no window during the
    // test.
    QWidget *CreateEditor(TNotifyEvent AOnApply) override
    {
        ++Edits;
        return nullptr;
    }
    // Static because the factory makes the instances and the test has no hold on them beforehand.
    static int Edits;
};
int DocSubObject::Edits = 0;

TEST(SubObjectsFrame, AddCheckDeleteAndEdit)
{
    TekSubObjectFactory::RegisterClass(QStringLiteral("TekSubObjectPlaneDoc"),
                                       [](IekSubObjectsHost *h) { return new DocSubObject(h); });
    // The stand-in counts the edits; the document classes come back afterwards.
    struct Restore
    {
        // Being a destructor, this also runs when a failed ASSERT leaves the test early.
        ~Restore() { RegisterSubObjectPlaneClasses(); }
    } restore;
    TestObject o(nullptr);
    o.SubI_InitItems();
    int changes = 0;
    TfrSubObjectsFrame frame;
    frame.SetSubObjectsHost(&o);
    frame.SetSubObjects(o.SubObjects());
    frame.OnChange = [&] { ++changes; };
    // Nothing is selected in the empty list, so deleting and editing are both off.
    EXPECT_FALSE(frame.aDelete->isEnabled());
    EXPECT_FALSE(frame.aEdit->isEnabled());
    EXPECT_FALSE(frame.bEdit->isEnabled());
    // The disabled buttons say what they wait for.
    const QString waiting = QStringLiteral("Select a sub object in the list first");
    for (const QPushButton *b : {frame.bDelete, frame.bEdit}) {
        EXPECT_FALSE(b->isEnabled());
        EXPECT_EQ(b->toolTip(), waiting) << b->text().toStdString();
    }

    // The counter is shared by the tests of this file, so it starts from 0 here.
    DocSubObject::Edits = 0;
    frame.aAddPlaneDoc->trigger();
    frame.aAddPlaneDoc->trigger();
    ASSERT_EQ(o.SubObjects()->Count(), 2);
    EXPECT_EQ(DocSubObject::Edits, 2); // each new one opens its editor
    EXPECT_EQ(frame.clbSubObjects->count(), 2);
    // The line just added becomes the selected one, which is what enables the delete action.
    EXPECT_EQ(frame.clbSubObjects->currentRow(), 1);
    EXPECT_TRUE(frame.aDelete->isEnabled());
    EXPECT_NE(frame.bDelete->toolTip(), waiting);
    EXPECT_EQ(o.SubObjects()->Items(1)->SubObjectID(), 2);

    // Unchecking the selected line hides the sub-object.
    frame.clbSubObjects->item(1)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(o.SubObjects()->Items(1)->Active());
    // Taken after the adding and unchecking, so the check below counts the deletion alone: the
    // refused attempt adds nothing and the confirmed one adds 1.
    int before = changes;

    // Its sub-items go with it after the confirmation.
    auto *item = new TestSubItem(o.SubItems(), &o);
    // 2 is the identifier of the selected sub-object; the deletion finds this item by that number.
    item->SetSubObjectID(2);
    o.SubItems()->AddChild(item);
    TModalResult answer = TModalResult::mrNo;
    // The handler refers to the answer variable, so the same handler first refuses and later
    // confirms.
    TMessageDlgHandler old = SetMessageDlgHandler([&](const QString &text, TMsgDlgType, TMsgDlgButtons) {
        EXPECT_EQ(text, QStringLiteral("Delete selected sub object?"));
        return answer;
    });
    frame.aDelete->trigger();
    EXPECT_EQ(o.SubObjects()->Count(), 2);
    answer = TModalResult::mrYes;
    frame.aDelete->trigger();
    SetMessageDlgHandler(old);
    EXPECT_EQ(o.SubObjects()->Count(), 1);
    EXPECT_EQ(o.SubItems()->ItemCount(), 0);
    EXPECT_EQ(changes, before + 1);

    // A new one gets the next identifier, not a freed one.
    frame.aAddPlaneDoc->trigger();
    // Identifiers 1 and 2 were given out and 2 was deleted, so the next is 3, now at index 1.
    EXPECT_EQ(o.SubObjects()->Items(1)->SubObjectID(), 3);
}

TEST(SubObjectsFrame, DeleteQuestionDefaultsToNo)
{
    TekSubObjectFactory::RegisterClass(QStringLiteral("TekSubObjectPlaneDoc"),
                                       [](IekSubObjectsHost *h) { return new DocSubObject(h); });
    struct Restore
    {
        ~Restore() { RegisterSubObjectPlaneClasses(); }
    } restore;
    TestObject o(nullptr);
    o.SubI_InitItems();
    TfrSubObjectsFrame frame;
    frame.SetSubObjectsHost(&o);
    frame.SetSubObjects(o.SubObjects());
    frame.aAddPlaneDoc->trigger();
    ASSERT_EQ(o.SubObjects()->Count(), 1);

    // Enter answers the default button: the sub-object stays.
    bool asked = false;
    TMessageDlgHandler old = SetMessageDlgHandler([&](const QString &text, TMsgDlgType, TMsgDlgButtons buttons) {
        asked = true;
        EXPECT_EQ(text, QStringLiteral("Delete selected sub object?"));
        EXPECT_TRUE(buttons.contains(TMsgDlgBtn::mbYes) && buttons.contains(TMsgDlgBtn::mbNo));
        // The look is read inside the handler, while the question is being asked; it can be null.
        const TUserQuestionLook *look = CurrentUserQuestionLook();
        const bool noIsDefault = look && look->HasDefaultButton && look->DefaultButton == TMsgDlgBtn::mbNo;
        EXPECT_TRUE(noIsDefault);
        // Answers as Enter would. If No were not the default, this would confirm the deletion and
        // the count below would fail as well.
        return noIsDefault ? TModalResult::mrNo : TModalResult::mrYes;
    });
    frame.bDelete->click();
    SetMessageDlgHandler(old);
    // Without this check, a count of 1 could also mean that the question never came up.
    EXPECT_TRUE(asked);
    EXPECT_EQ(o.SubObjects()->Count(), 1);
}

} // namespace
