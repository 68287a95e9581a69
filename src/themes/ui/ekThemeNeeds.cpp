/*
 * Decides whether the project holds the objects an analysis theme needs, and offers the ones that
 * fit. A static table gives each theme its sentence and the list-filling functions that find its
 * objects; the other functions read that table. The object lists are gathered afresh on every
 * call, so an answer holds for the project as it is at that moment. The panel fills its list once,
 * on construction, but its guard on Next checks the project again.
 */
#include "ekThemeNeeds.h"

#include "ekThemeFacade.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvObject.h"
#include "kvUserQuestion.h"
#include "kvWizardControl.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using TThemeFill = void (*)(TObjectList &);

// Gathers both kinds of 3D grid, those listed with the flag false first and the discrete ones
// appended after them.
void FillAnyGrid3DList(TObjectList &AList)
{
    TObjectList discrete;
    TObjHandlingUtils::FillGrid3DList(AList, false);
    TObjHandlingUtils::FillGrid3DList(discrete, true);
    for (size_t i = 0; i < discrete.Objects.size(); ++i)
        AList.Add(discrete.Names.at(qsizetype(i)), discrete.Objects[i]);
}

// The table's function pointers take just the list, so this wrapper fixes the extra argument.
void FillSameLayersODVList(TObjectList &AList)
{
    TObjHandlingUtils::FillODVList(AList, true);
}

void FillDiscreteGrid3DList(TObjectList &AList)
{
    TObjHandlingUtils::FillGrid3DList(AList, true);
}

// A theme's needs: every entry of AllOf must be met by at least one object of
// its lists; the objects offered are those of the first entry.
struct TThemeNeedEntry
{
    const char *Sentence;
    // The outer list means "and", the inner one "or": {{wells, 1D models}} is met by either kind,
    // {{cylinders}, {grids}} needs one of both. Empty means that nothing in the project is needed.
    std::vector<std::vector<TThemeFill>> AllOf;
};

// The themes whose wizard starts on the project's last fitting object (the
// FEFLOW export on the last surface group).
bool ThemeStartsOnLast(TThemeNeed ANeed)
{
    return ANeed == TThemeNeed::Feflow;
}

const TThemeNeedEntry &ThemeNeedEntry(TThemeNeed ANeed)
{
    // Indexed by the enum's value, so the entries must stand in the order of TThemeNeed.
    static const TThemeNeedEntry entries[] = {
        {"Locating a model layer needs wells or 1D models in the project.",
         {{TObjHandlingUtils::FillWellList, TObjHandlingUtils::FillODVList}}},
        {"Clustering needs 1D models with the same number of layers in every model in the project.",
         {{FillSameLayersODVList}}},
        {"The FEFLOW export needs a group holding the surfaces of a layer model in the project.",
         {{TObjHandlingUtils::FillSurfaceGroupList}}},
        {"Aquifer vulnerability maps need the surfaces of a layer model or a discrete 3D grid in the project.",
         {{TObjHandlingUtils::FillGridList, FillDiscreteGrid3DList}}},
        {"The drawdown calculation needs a pump well (a cylinder) and a water table surface in the project.",
         {{TObjHandlingUtils::FillCylinderList}, {TObjHandlingUtils::FillGridList}}},
        {"The screen analysis needs wells with screens and the layers of a layer model in the project.",
         {{TObjHandlingUtils::FillWellList}, {TObjHandlingUtils::FillLayerList}}},
        {"The cumulated thickness needs XYZ points of a particle trace in the project.",
         {{TObjHandlingUtils::FillXYZPointList}}},
        {"The histogram needs a 3D grid in the project.", {{FillAnyGrid3DList}}},
        {"The thickness QC needs a 3D grid in the project.", {{FillAnyGrid3DList}}},
        {"The layer model QC needs 1D models or wells in the project.",
         {{TObjHandlingUtils::FillODVList, TObjHandlingUtils::FillWellList}}},
        {"The interpretation database QC needs an interpretation database file (SpatiaLite or Access), chosen on "
         "the next page.",
         {}},
        {"The interpretation databases tool needs two SpatiaLite interpretation database files: one to copy points "
         "from and one whose points are overwritten.",
         {}},
    };
    // Counts up to InterpretationDatabases (value 11, so 12 entries), which must therefore stay
    // the last enumerator. A wrong order is not noticed here.
    static_assert(sizeof(entries) / sizeof(entries[0]) == size_t(TThemeNeed::InterpretationDatabases) + 1,
                  "one entry for every theme");
    return entries[size_t(ANeed)];
}

// Returns the objects in the order first found, each once and without nulls. Collecting after
// every fill gives the same result whether a fill appends to the shared list or replaces its
// content.
std::vector<TekKvObject *> ThemeObjectsOf(const std::vector<TThemeFill> &AFills)
{
    std::vector<TekKvObject *> objects;
    TObjectList list;
    for (TThemeFill fill : AFills) {
        fill(list);
        for (TekKvObject *o : list.Objects)
            if (o && std::find(objects.begin(), objects.end(), o) == objects.end())
                objects.push_back(o);
    }
    return objects;
}

// The object among AObjects that the tree's selection is (or is a part of);
// nullptr when none.
TekKvObject *SelectedAmong(const std::vector<TekKvObject *> &AObjects)
{
    TekKalvoraGlobal *g = KalvoraGlobal();
    TekKalvoraManager *m = g ? g->KalvoraManager() : nullptr;
    // Climbs from the selected object through its parents, so the nearest fitting ancestor wins;
    // the cast ends the walk at a parent that is no TekKvObject.
    for (TekKvObject *s = m ? m->SelectedKvObject() : nullptr; s; s = dynamic_cast<TekKvObject *>(s->Parent()))
        if (std::find(AObjects.begin(), AObjects.end(), s) != AObjects.end())
            return s;
    return nullptr;
}

} // namespace

QString ThemeNeedSentence(TThemeNeed ANeed)
{
    return QString::fromUtf8(ThemeNeedEntry(ANeed).Sentence);
}

// An empty result has two meanings: a need is not met, or the theme reads files and has no project
// needs. Callers tell them apart by AllOf. For the drawdown, a cylinder without a surface gives an
// empty list.
std::vector<TekKvObject *> ThemeFittingObjects(TThemeNeed ANeed)
{
    const TThemeNeedEntry &e = ThemeNeedEntry(ANeed);
    if (e.AllOf.empty())
        return {};
    for (size_t i = 1; i < e.AllOf.size(); ++i)
        if (ThemeObjectsOf(e.AllOf[i]).empty())
            return {};
    std::vector<TekKvObject *> objects = ThemeObjectsOf(e.AllOf.front());
    // The tree's selected object (or the one whose part is selected) comes first.
    if (TekKvObject *selected = SelectedAmong(objects)) {
        const auto it = std::find(objects.begin(), objects.end(), selected);
        // Moves the one object to the front and keeps the order of the rest: A, B, C with C
        // selected becomes C, A, B.
        std::rotate(objects.begin(), it, it + 1);
    }
    return objects;
}

bool ThemeNeedMet(TThemeNeed ANeed)
{
    // Themes of files must pass before the object check, since their list of fitting objects is
    // always empty.
    if (ThemeNeedEntry(ANeed).AllOf.empty() || !ThemeFittingObjects(ANeed).empty())
        return true;
    AskUser(ThemeNeedSentence(ANeed), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
    return false;
}

QLabel *ThemeNeedLabel(TThemeNeed ANeed)
{
    // Created without a parent; the layout it is added to gives it one.
    auto *l = new QLabel(ThemeNeedSentence(ANeed));
    l->setObjectName(QStringLiteral("lNeed"));
    l->setWordWrap(true);
    QFont bold = l->font();
    bold.setBold(true);
    l->setFont(bold);
    return l;
}

// Acts only when the selected object itself fits. If just a part of a fitting object is selected,
// the front of the list is that ancestor, and AList keeps its current entry. Entries are matched
// by display name.
void ThemeChooseSelected(TThemeNeed ANeed, QComboBox *AList)
{
    TekKalvoraGlobal *g = KalvoraGlobal();
    TekKalvoraManager *m = g ? g->KalvoraManager() : nullptr;
    TekKvObject *selected = m ? m->SelectedKvObject() : nullptr;
    const std::vector<TekKvObject *> fitting = ThemeFittingObjects(ANeed);
    if (selected && !fitting.empty() && fitting.front() == selected)
        if (const int i = AList->findText(selected->DisplayName()); i >= 0)
            AList->setCurrentIndex(i);
}

TThemeNeedPanel::TThemeNeedPanel(TThemeNeed ANeed, QWidget *AContent, QWidget *AParent) : QWidget(AParent), FNeed(ANeed)
{
    setObjectName(QStringLiteral("ThemeNeedPanel"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    if (AContent)
        l->addWidget(AContent);
    lNeed = ThemeNeedLabel(ANeed);
    cbThemeInput = new QComboBox;
    cbThemeInput->setObjectName(QStringLiteral("cbThemeInput"));
    const std::vector<TekKvObject *> fitting = ThemeFittingObjects(ANeed);
    for (TekKvObject *o : fitting)
        cbThemeInput->addItem(o->DisplayName());
    // The first (the tree's selection when it fits), or the wizard's own start.
    const bool last = ThemeStartsOnLast(ANeed) && !SelectedAmong(fitting);
    // With three surface groups and no fitting selection the FEFLOW export starts on index 2,
    // other themes on 0; an empty list gives -1, so Chosen() is empty.
    cbThemeInput->setCurrentIndex(cbThemeInput->count() > 0 ? (last ? cbThemeInput->count() - 1 : 0) : -1);
    cbThemeInput->setEnabled(cbThemeInput->count() > 0);
    cbThemeInput->setVisible(!ThemeNeedEntry(ANeed).AllOf.empty());
    l->addWidget(lNeed);
    l->addWidget(cbThemeInput);
    l->addStretch();
}

QString TThemeNeedPanel::Chosen() const
{
    return cbThemeInput->currentText();
}

void TThemeNeedPanel::GuardNext(TekWizardControl &AWizard, int APage, std::vector<QComboBox *> AFollowers)
{
    // Keeps the page's own check before it is replaced, so that the new handler can still call it.
    std::function<bool()> own = AWizard.Events(APage).Next;
    // Holds plain pointers to this panel and the followers, which must live as long as the wizard
    // can call the event.
    AWizard.Events(APage).Next = [this, own, AFollowers] {
        if (!ThemeNeedMet(FNeed))
            return false;
        if (own && !own())
            return false;
        // Runs only after both checks have passed, so the page's own check still sees the
        // followers' earlier choice. A follower without the chosen name stays as it is.
        for (QComboBox *f : AFollowers)
            if (const int i = f->findText(Chosen()); i >= 0)
                f->setCurrentIndex(i);
        return true;
    };
}
