// Attribute wells through the Add Data wizard: a CSV layer table with two
// category columns and one number column becomes an attribute group with a
// wells object per category and a 1D models object per number, each on its
// own dataset, with the values Python's csv module reads from the file; the
// "Attribute Well Group Editor" of the Wells page refuses what cannot make a
// group, and a failed read leaves nothing behind.
#include "WizardSupport.h"

#include "kvAttributeGroup.h"
#include "kvDatasetInfo.h"
#include "kvDatasetODV.h"
#include "kvDatasetODVFieldInfo.h"
#include "kvDatasetWellsFieldInfo.h"
#include "kvODVModels.h"
#include "kvWellDatasetDialog.h"
#include "kvWellFieldForms.h"

#include "TestUtils.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace {

using W = TfKalvoraAddDataWizard;
using wizardtest::Driver;
using wizardtest::OnNextDialog;

const char *const AttribWellsCsv = "WELL;X;Y;Z;TOP;BOTTOM;LITH;SAND;RES\n"
                                   "W1;505000;6105000;40;0;5;ML;S1;12.5\n"
                                   "W1;505000;6105000;40;5;12;DS;S2;40\n"
                                   "W2;506000;6106000;35;0;8;ML;S1;20\n"
                                   "W3;507000;6107000;30;0;3;GS;S3;80\n"
                                   "W3;507000;6107000;30;3;9;ML;S1;15\n";

// "ID:v,v|ID:v" of every stack, IDs sorted, values in layer order; the
// values are the wells' codes or the models' values.
QString AttribWellsSummary(TekKvCylinderStacks *AStacks)
{
    QStringList stacks;
    for (int i = 0; i < AStacks->StackCount(); ++i) {
        TekKvCylinderStack *s = AStacks->Stacks(i);
        QStringList values;
        for (int l = 0; l < s->CylinderLayerInfos()->Count(); ++l) {
            TekKvCylinderLayerInfo *info = s->CylinderLayerInfos()->Items(l);
            if (auto *w = dynamic_cast<TekKvCylinderLayerWellInfo *>(info))
                values << w->Code();
            else if (auto *m = dynamic_cast<TekKvCylinderLayerODVInfo *>(info))
                values << QString::number(double(m->Rho));
        }
        stacks << s->IDStr() + ':' + values.join(',');
    }
    std::sort(stacks.begin(), stacks.end());
    return stacks.join('|');
}

// The same summary of one column of the CSV file, as Python's csv module reads it.
QString AttribWellsCsvSummary(const QString &AFile, const char *AColumn)
{
    const QString script = QStringLiteral("import csv,sys\n"
                                          "rows=list(csv.DictReader(open(sys.argv[1]),delimiter=';'))\n"
                                          "w={}\n"
                                          "for r in rows:\n"
                                          "  v=r[sys.argv[2]]\n"
                                          "  try: v='%g'%float(v)\n"
                                          "  except ValueError: pass\n"
                                          "  w.setdefault(r['WELL'],[]).append(v)\n"
                                          "print('|'.join(sorted(k+':'+','.join(v) for k,v in w.items())))\n");
    QString out;
    EXPECT_EQ(kvtest::runProgram(QStringLiteral("python3"),
                                 {QStringLiteral("-c"), script, AFile, QString::fromLatin1(AColumn)}, &out),
              0)
        << out.toStdString();
    return out.trimmed();
}

class AddDataAttributeWells : public wizardtest::ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        RegisterODVModelsKvObjectClasses();
        RegisterAttributeGroupKvObjectClasses();
        csv = work.filePath(QStringLiteral("attribwells.csv"));
        kvtest::writeFile(csv, AttribWellsCsv);
    }
    // Picks the columns in the group editor: the positions, the depths and
    // the attributes, moved with the arrow buttons.
    static void PickAttributes(TDatasetAttribWellGroupEditor *AEditor, const QStringList &ACategories,
                               const QStringList &ANumbers)
    {
        auto pick = [](QComboBox *c, const char *AName) { c->setCurrentIndex(c->findText(AName)); };
        pick(AEditor->cboWellKey, "WELL");
        pick(AEditor->cboXPosition, "X");
        pick(AEditor->cboYPosition, "Y");
        pick(AEditor->cboLayerTop, "TOP");
        AEditor->chkUseElevation->setChecked(true);
        pick(AEditor->cboElevation, "Z");
        AEditor->chkUseLayerBottom->setChecked(true);
        pick(AEditor->cboLayerBottom, "BOTTOM");
        auto move = [AEditor](const QStringList &ANames, QPushButton *AButton) {
            AEditor->lstInput->clearSelection();
            for (const QString &name : ANames)
                for (QListWidgetItem *item : AEditor->lstInput->findItems(name, Qt::MatchExactly))
                    item->setSelected(true);
            if (!ANames.isEmpty())
                AButton->click();
        };
        move(ACategories, AEditor->btnAddCategory);
        move(ANumbers, AEditor->btnAddNumber);
    }
    // Local Source, the CSV file, "Attribute Wells": the Wells page.
    void ToWellsPage(Driver &d, kvtest::TAnswers &AAnswers)
    {
        d.ToCsvKind(AAnswers, csv, "rbCSVKind6");
        ASSERT_EQ(d.Page(), W::wpObjectWell) << d.W.LastMessage().toStdString();
        frame = d.W.findChild<TfekKalvoraWellDatasetFrame *>();
        ASSERT_NE(frame, nullptr);
    }
    QString csv;
    TfekKalvoraWellDatasetFrame *frame = nullptr;
};

} // namespace

TEST_F(AddDataAttributeWells, ACsvLayerTableBecomesAGroupOfAnObjectPerAttributeWithTheFilesValues)
{
    kvtest::TAnswers answers;
    W wizard;
    Driver d(wizard);
    ToWellsPage(d, answers);
    // The layers of attribute wells are assigned in the group editor.
    ASSERT_TRUE(frame->bAssignFields[0]->isEnabled()) << frame->bAssignFields[0]->toolTip().toStdString();
    OnNextDialog<TDatasetAttribWellGroupEditor>([](TDatasetAttribWellGroupEditor *e) {
        EXPECT_EQ(e->windowTitle(), "Attribute Well Group Editor");
        // The two value lists say what they take.
        QStringList labels;
        for (const QLabel *l : e->findChildren<QLabel *>())
            labels << l->text();
        EXPECT_TRUE(labels.contains("Number values (e.g. Resistivity):")) << labels.join('|').toStdString();
        EXPECT_TRUE(labels.contains("Category Values (e.g. Lithology):")) << labels.join('|').toStdString();
        PickAttributes(e, {"LITH", "SAND"}, {"RES"});
        e->bOK->click();
    });
    frame->bAssignFields[0]->click();
    ASSERT_TRUE(d.Next()) << answers.Texts.join('\n').toStdString();
    ASSERT_EQ(d.Page(), W::wpFinish);
    d.W.findChild<QComboBox *>(QStringLiteral("cboGroup"))->setCurrentText(QStringLiteral("Attributes"));
    d.W.findChild<QCheckBox *>(QStringLiteral("cbHide3D"))->setChecked(true);
    ASSERT_TRUE(d.FinishAs(QStringLiteral("Bores"), answers));

    auto *group = dynamic_cast<TekKvAttributeGroup *>(wizard.CreatedObject());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->DisplayName(), "Attributes");
    const std::vector<TekKvObject *> children = group->ChildObjects();
    ASSERT_EQ(children.size(), 3u);
    // The numbers first, then the categories; the first category is the primary.
    const char *const names[] = {"Bores_RES", "Bores_SAND", "Bores_LITH"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(children[size_t(i)]->DisplayName(), names[i]);
        auto *stacks = dynamic_cast<TekKvCylinderStacks *>(children[size_t(i)]);
        ASSERT_NE(stacks, nullptr);
        EXPECT_EQ(stacks->ProAttribOffset, 2 - i);
    }
    EXPECT_EQ(group->GetPrimaryWells(), children[2]);
    auto *res = dynamic_cast<TekKvODVModels *>(children[0]);
    auto *sand = dynamic_cast<TekKvWells *>(children[1]);
    auto *lith = dynamic_cast<TekKvWells *>(children[2]);
    ASSERT_TRUE(res && sand && lith);
    // "Hide in 3D": the 1D models show neither stacks nor meshes in 3D.
    EXPECT_FALSE(res->GLStacks()->Visible());
    EXPECT_FALSE(res->GLMeshes()->Visible());
    EXPECT_EQ(AttribWellsSummary(lith), AttribWellsCsvSummary(csv, "LITH"));
    EXPECT_EQ(AttribWellsSummary(sand), AttribWellsCsvSummary(csv, "SAND"));
    EXPECT_EQ(AttribWellsSummary(res), AttribWellsCsvSummary(csv, "RES"));
    // Each object on its own dataset of attribute wells, with the attribute as its value column.
    EXPECT_NE(lith->GetDatasetName(), sand->GetDatasetName());
    EXPECT_EQ(lith->Dataset()->DatasetSubType(), TekKvDatasetSubType::dsstAttributeWell);
    EXPECT_EQ(sand->Dataset()->FieldInfoLayers()->FieldNameRockSymbol, "SAND");
    EXPECT_EQ(res->Dataset()->FieldInfoLayers()->FieldNameLayerValue, "RES");
    EXPECT_EQ(res->Dataset()->DatasetSubType(), TekKvDatasetSubType::dsstAttributeWell);
    EXPECT_EQ(lith->Dataset()->FieldInfoLayers()->AttributeWellGroupGUID(), group->Uid());

    SaveAndReopen();
    auto *again = dynamic_cast<TekKvAttributeGroup *>(
        TekKalvoraManager::GetKvObject(QStringLiteral("Attributes"), [](TekKvObject *o) {
            return dynamic_cast<TekKvAttributeGroup *>(o) != nullptr;
        }));
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(again->ChildObjects().size(), 3u);
    EXPECT_EQ(AttribWellsSummary(dynamic_cast<TekKvODVModels *>(again->ChildObjects()[0])),
              AttribWellsCsvSummary(csv, "RES"));
    EXPECT_EQ(AttribWellsSummary(again->GetPrimaryWells()), AttribWellsCsvSummary(csv, "LITH"));
}

TEST_F(AddDataAttributeWells, TheGroupEditorRefusesListsThatMakeNoGroupAndCloseChangesNothing)
{
    kvtest::TAnswers answers;
    W wizard;
    Driver d(wizard);
    ToWellsPage(d, answers);
    struct TCase
    {
        const char *Why;
        QStringList Categories, Numbers;
        bool ClearWellKey;
        const char *Message;
    };
    const TCase cases[] = {
        {"no category", {}, {"RES", "TOP"}, false, "Please select at least one category layer value"},
        {"one value alone", {"LITH"}, {}, false, "Please select at least two layer values"},
        {"a text column as number", {"LITH"}, {"SAND"}, false, "SAND is not a number fields"},
        {"no well key", {"LITH", "SAND"}, {}, true, "Fieldname for Well Key is missing"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Why);
        answers.Texts.clear();
        bool stayedOpen = false;
        OnNextDialog<TDatasetAttribWellGroupEditor>([&](TDatasetAttribWellGroupEditor *e) {
            PickAttributes(e, c.Categories, {});
            // A text column is not offered among the numbers' columns only
            // by the list: it is refused on OK.
            for (const QString &n : c.Numbers)
                e->lstNumber->addItem(n);
            if (c.ClearWellKey)
                e->cboWellKey->setCurrentIndex(-1);
            e->bOK->click();
            stayedOpen = e->isVisible();
            e->bClose->click();
        });
        frame->bAssignFields[0]->click();
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(answers.Texts.value(0), c.Message);
    }
    // Moving with nothing selected says so; Close hands nothing back.
    answers.Texts.clear();
    OnNextDialog<TDatasetAttribWellGroupEditor>([](TDatasetAttribWellGroupEditor *e) {
        e->lstInput->clearSelection();
        e->btnAddCategory->click();
        EXPECT_EQ(e->lstCategory->count(), 0);
        e->bClose->click();
    });
    frame->bAssignFields[0]->click();
    EXPECT_EQ(answers.Texts.value(0), "Please select an object");
    EXPECT_FALSE(d.Next());
    EXPECT_EQ(answers.Texts.last(), "Field definitions for layers are missing");
}

TEST_F(AddDataAttributeWells, AGroupWhoseWellsCannotBeReadLeavesNothingBehind)
{
    kvtest::TAnswers answers;
    W wizard;
    Driver d(wizard);
    ToWellsPage(d, answers);
    OnNextDialog<TDatasetAttribWellGroupEditor>([](TDatasetAttribWellGroupEditor *e) {
        PickAttributes(e, {"LITH", "SAND"}, {"RES"});
        e->bOK->click();
    });
    frame->bAssignFields[0]->click();
    ASSERT_TRUE(d.Next()) << answers.Texts.join('\n').toStdString();
    // The file goes before Finish: no well can be read.
    kvtest::writeFile(csv, "WELL;X;Y;Z;TOP;BOTTOM;LITH;SAND;RES\n");
    d.W.findChild<QComboBox *>(QStringLiteral("cboGroup"))->setCurrentText(QStringLiteral("Attributes"));
    const int datasetsBefore = Datasets().Count();
    EXPECT_FALSE(d.FinishAs(QStringLiteral("Bores"), answers));
    EXPECT_TRUE(Objects<TekKvAttributeGroup>().empty());
    EXPECT_TRUE(Objects<TekKvWells>().empty());
    EXPECT_TRUE(Objects<TekKvODVModels>().empty());
    EXPECT_LE(Datasets().Count(), datasetsBefore);
}

TEST_F(AddDataAttributeWells, AMissingOrTakenGroupNameIsRefusedAndTheOldGroupKeptWhole)
{
    // A group named like the new object, holding an object of its own.
    auto *old = new TekKvAttributeGroup;
    TekKalvoraManager::Scene()->KvRootObject()->Insert(0, old);
    old->SetDisplayName(QStringLiteral("Bores"));
    auto *kept = new TekKvWells;
    kept->SetDisplayName(QStringLiteral("Kept wells"));
    old->AddChild(kept);
    kvtest::TAnswers answers;
    W wizard;
    Driver d(wizard);
    ToWellsPage(d, answers);
    OnNextDialog<TDatasetAttribWellGroupEditor>([](TDatasetAttribWellGroupEditor *e) {
        PickAttributes(e, {"LITH", "SAND"}, {});
        e->bOK->click();
    });
    frame->bAssignFields[0]->click();
    ASSERT_TRUE(d.Next()) << answers.Texts.join('\n').toStdString();
    // Attribute wells need a group name, and one that no attribute group
    // has (in any case).
    auto *group = d.W.findChild<QComboBox *>(QStringLiteral("cboGroup"));
    const std::pair<const char *, const char *> refused[] = {
        {"", "Group name is missing!"},
        {"  ", "Group name is missing!"},
        {"bores", "Group name is already in use, please choose another name!"}};
    for (const auto &[name, message] : refused) {
        group->setCurrentText(QString::fromLatin1(name));
        EXPECT_FALSE(d.FinishAs(QStringLiteral("New bores"), answers)) << name;
        EXPECT_EQ(d.W.LastMessage(), QString::fromLatin1(message)) << name;
    }
    const auto groups = Objects<TekKvAttributeGroup>();
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0], old);
    EXPECT_EQ(old->ChildObjects(), (std::vector<TekKvObject *>{kept})) << "nothing of the old group is lost";
    EXPECT_EQ(Objects<TekKvWells>().size(), 1u);
}
