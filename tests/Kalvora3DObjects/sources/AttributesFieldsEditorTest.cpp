// The "Fields" dialog: every field listed in order and ticked when visible,
// the always hidden ones disabled with their tick kept; OK writes each tick
// back (a disabled one too), Cancel nothing; a click on a disabled item says
// which fields cannot be selected.
#include "TestAnswers.h"
#include "kvAttributesFieldsEditor.h"

#include <QListWidget>
#include <QPushButton>
#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

TKvAttributeFields AfeFields()
{
    return {{QStringLiteral("x"), true}, {QStringLiteral("uid"), true}, {QStringLiteral("remark"), false}};
}

TEST(AttributesFieldsEditor, ListsTheFieldsAndWritesTheTicksBackOnOkOnly)
{
    const QStringList hidden{QStringLiteral("uid")};
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        TKvAttributeFields fields = AfeFields();
        TfKalvoraAttributesFieldsEditor dlg;
        dlg.SetAllwaysHidden(&hidden);
        dlg.SetFields(&fields);
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Fields"));
        ASSERT_EQ(dlg.ListBox->count(), 3);
        QStringList names;
        for (int i = 0; i < 3; ++i)
            names << dlg.ListBox->item(i)->text();
        EXPECT_EQ(names, QStringList({"x", "uid", "remark"}));
        EXPECT_EQ(dlg.ListBox->item(0)->checkState(), Qt::Checked);
        EXPECT_EQ(dlg.ListBox->item(2)->checkState(), Qt::Unchecked);
        // The always hidden field keeps its tick but takes no input.
        EXPECT_FALSE(dlg.ListBox->item(1)->flags() & Qt::ItemIsEnabled);
        EXPECT_EQ(dlg.ListBox->item(1)->checkState(), Qt::Checked);
        dlg.ListBox->item(0)->setCheckState(Qt::Unchecked);
        dlg.ListBox->item(2)->setCheckState(Qt::Checked);
        (ok ? dlg.bOK : dlg.bCancel)->click();
        EXPECT_EQ(dlg.result(), ok ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(fields[0].Visible, !ok);
        EXPECT_TRUE(fields[1].Visible);
        EXPECT_EQ(fields[2].Visible, ok);
    }
}

TEST(AttributesFieldsEditor, ClickOnADisabledFieldNamesTheAlwaysHiddenOnes)
{
    const QStringList hidden{QStringLiteral("uid"), QStringLiteral("remark")};
    TKvAttributeFields fields = AfeFields();
    TfKalvoraAttributesFieldsEditor dlg;
    dlg.SetAllwaysHidden(&hidden);
    dlg.SetFields(&fields);
    dlg.show();
    QApplication::processEvents();
    kvtest::TAnswers answers;
    const auto click = [&dlg](int ARow) {
        const QPointF at = dlg.ListBox->visualItemRect(dlg.ListBox->item(ARow)).center();
        QWidget *vp = dlg.ListBox->viewport();
        const QPointF global = vp->mapToGlobal(at);
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &press);
        QApplication::sendEvent(vp, &release);
    };
    click(0);
    EXPECT_TRUE(answers.Texts.isEmpty());
    click(2);
    EXPECT_EQ(answers.Texts, QStringList({"uid\nremark\ncannot be selected"}));
    dlg.close();
}

} // namespace
