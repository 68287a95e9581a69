#pragma once
// What each analysis theme needs from the project before it can run: one
// sentence that names the kind of object(s), the project's objects that fit
// (the tree's selection first), a panel that shows both on a wizard's first
// page, and the refusal with that sentence when nothing fits.
#include <QString>
#include <QWidget>

#include <vector>

class QComboBox;
class QLabel;
class TekKvObject;
class TekWizardControl;

enum class TThemeNeed {
    LocateLayer,
    Cluster,
    Feflow,
    Aquifer,
    Drawdown,
    Screens,
    CumulativeThickness,
    Histogram,
    ThicknessQC,
    LayerModelQC,
    // Themes that read database files the user picks in them: the sentence
    // names the files; nothing in the project is needed.
    InterpretationQC,
    InterpretationDatabases,
};

// The sentence that names what the theme needs.
QString ThemeNeedSentence(TThemeNeed ANeed);
// The project's objects the theme can start from, the tree's selected object first.
std::vector<TekKvObject *> ThemeFittingObjects(TThemeNeed ANeed);
// True when the project holds what the theme needs; else tells the user the
// theme's sentence and returns False.
bool ThemeNeedMet(TThemeNeed ANeed);
// The sentence as a label for the top of a theme's dialog.
QLabel *ThemeNeedLabel(TThemeNeed ANeed);
// AList (a dialog's own input list) takes the tree's selected object when it fits.
void ThemeChooseSelected(TThemeNeed ANeed, QComboBox *AList);

// The sentence and a list of the fitting objects (the first preselected; the
// last for a theme whose wizard starts on the project's last one, unless the
// tree's selection fits), below a wizard page's own content; without the list
// for a theme of files.
class TThemeNeedPanel : public QWidget
{
    Q_OBJECT
public:
    TThemeNeedPanel(TThemeNeed ANeed, QWidget *AContent, QWidget *AParent = nullptr);
    TThemeNeed Need() const { return FNeed; }
    // The chosen object's name, empty without one.
    QString Chosen() const;
    // Next on APage of AWizard is refused with the sentence when nothing fits;
    // otherwise the page's own check runs, and those of AFollowers (the
    // wizard's own input lists) that hold the chosen object take it.
    void GuardNext(TekWizardControl &AWizard, int APage, std::vector<QComboBox *> AFollowers = {});

    QLabel *lNeed = nullptr;
    QComboBox *cbThemeInput = nullptr;

private:
    TThemeNeed FNeed;
};
