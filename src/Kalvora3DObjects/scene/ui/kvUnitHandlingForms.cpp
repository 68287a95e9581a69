/*
 * Lets the user choose project units and add new ones. In the frame, each row ties a name list to
 * a factor and a label: choosing a known name looks both up in the unit handling object, and
 * ValidateAndSave writes all rows back to it. SetUnitHandling must come first, since the other
 * steps do nothing without that object. InitWithExisting then turns the frame into a display of
 * the stored units, which is how the project unit dialog uses it. The add-unit form hands each new
 * unit to a callback, after which the frame refills its lists.
 */
#include "kvUnitHandlingForms.h"

#include "kvKalvoraGlobal.h"
#include "kvKalvoraSettings.h"
#include "qmRegistry.h"
#include "qmWidgetUtils.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Makes a factor box that starts at 1 and cannot reach zero. The minimum should be no finer than
// the decimals can show: 9 decimals go with 1e-9, 6 with 0.000001. Fewer decimals would also round
// the factors that are read back on saving.
QDoubleSpinBox *factorEdit(QWidget *parent, int decimals, double minimum)
{
    auto *e = new QDoubleSpinBox(parent);
    e->setDecimals(decimals);
    e->setMinimum(minimum);
    e->setMaximum(1e12);
    e->setValue(1);
    return e;
}

// Replaces the entries but keeps the chosen name where it still exists. If "B" was chosen and the
// new names are A, B, C, index 1 is selected; if B is gone, the index is -1 and the text is
// emptied. A list with no text yet gets its first entry. The comparison is exact, including case.
// Signals are off throughout, so the caller must update the factor and label itself, as fillLists
// does.
void setListItems(QComboBox *list, const QStringList &names)
{
    const QString remembered = list->currentText();
    list->blockSignals(true);
    list->clear();
    list->addItems(names);
    list->setCurrentIndex(names.isEmpty() ? -1 : 0);
    if (!remembered.isEmpty()) {
        const int i = names.indexOf(remembered);
        list->setCurrentIndex(i);
        if (i < 0)
            list->setEditText(QString());
    }
    list->blockSignals(false);
}

} // namespace

// --- frame ----------------------------------------------------------------------------

TfrKalvoraUnitFrame::TfrKalvoraUnitFrame(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frKalvoraUnitFrame"));
    auto *layout = new QVBoxLayout(this);

    // Builds one row and stores its widgets in the members passed by reference, so each member is
    // valid only after its call.
    const auto row = [this](QGridLayout *grid, int r, const QString &caption, QComboBox *&list, QDoubleSpinBox *&factor,
                            QLineEdit *&label) {
        grid->addWidget(new QLabel(caption, this), r, 0);
        list = new QComboBox(this);
        list->setEditable(true);
        // Pressing Enter on a typed name must not add it to the list; new units come in through
        // the add-unit form.
        list->setInsertPolicy(QComboBox::NoInsert);
        factor = factorEdit(this, 9, 1e-9);
        label = new QLineEdit(this);
        grid->addWidget(list, r, 1);
        grid->addWidget(factor, r, 2);
        grid->addWidget(label, r, 3);
    };

    auto *data = new QGroupBox(QStringLiteral("Project Data Units"), this);
    auto *dataGrid = new QGridLayout(data);
    row(dataGrid, 0, QStringLiteral("Horizontal (X,Y)"), cbXY, seXY, eXYText);
    row(dataGrid, 1, QStringLiteral("Vertical (Z)"), cbZ, seZ, eZText);
    layout->addWidget(data);

    auto *output = new QGroupBox(QStringLiteral("Calculation output Units"), this);
    auto *outputGrid = new QGridLayout(output);
    row(outputGrid, 0, QStringLiteral("Length"), cbLength, seLength, eLengthText);
    row(outputGrid, 1, QStringLiteral("Area"), cbArea, seArea, eAreaText);
    row(outputGrid, 2, QStringLiteral("Volume"), cbVolume, seVolume, eVolText);
    layout->addWidget(output);

    auto *input = new QGroupBox(QStringLiteral("Parameter input for Calculation Units"), this);
    auto *inputGrid = new QGridLayout(input);
    row(inputGrid, 0, QStringLiteral("Radius"), cbRadius, seRadius, eRadiusText);
    layout->addWidget(input);

    bAddUnits = new QPushButton(QStringLiteral("Add User Defined Units"), this);
    layout->addWidget(bAddUnits, 0, Qt::AlignLeft);
    connect(bAddUnits, &QPushButton::clicked, this, &TfrKalvoraUnitFrame::AddUserDefinedUnits);

    // The connected lambda copies the widget pointers, so these calls have to follow the row calls
    // that create the widgets.
    const auto watch = [this](QComboBox *list, TekKvUnitType type, QDoubleSpinBox *factor, QLineEdit *label) {
        connect(list, &QComboBox::currentTextChanged, this,
                [=, this](const QString &) { unitTextChanged(list, type, factor, label); });
    };
    watch(cbXY, TekKvUnitType::utLength, seXY, eXYText);
    watch(cbZ, TekKvUnitType::utLength, seZ, eZText);
    watch(cbLength, TekKvUnitType::utLength, seLength, eLengthText);
    watch(cbRadius, TekKvUnitType::utLength, seRadius, eRadiusText);
    watch(cbArea, TekKvUnitType::utArea, seArea, eAreaText);
    watch(cbVolume, TekKvUnitType::utVolume, seVolume, eVolText);
}

// Runs for every change of the text, including each letter typed. The factor and label follow only
// when the whole text is a name in the catalogue for the row's type; until then they keep their
// last values.
void TfrKalvoraUnitFrame::unitTextChanged(QComboBox *list, TekKvUnitType type, QDoubleSpinBox *factor, QLineEdit *label)
{
    if (!FUnitHandling)
        return;
    const QString name = list->currentText();
    const TekKvUnitCatalogue *cat = type == TekKvUnitType::utLength ? &FUnitHandling->LengthUnits()
                                    : type == TekKvUnitType::utArea ? &FUnitHandling->AreaUnits()
                                                                    : &FUnitHandling->VolumeUnits();
    if (!cat->Contains(name))
        return; // typing a name that is no unit changes nothing
    double f = 1;
    QString l;
    FUnitHandling->GetUnitFromNameAndType(type, name, f, l);
    factor->setValue(f);
    label->setText(l);
}

// Refills all six lists from the unit handling object. The horizontal, vertical, length and radius
// rows share the length names; area and volume have their own.
void TfrKalvoraUnitFrame::fillLists()
{
    if (!FUnitHandling)
        return;
    QStringList length, area, volume;
    FUnitHandling->GetUnitNames(TekKvUnitType::utLength, length);
    FUnitHandling->GetUnitNames(TekKvUnitType::utArea, area);
    FUnitHandling->GetUnitNames(TekKvUnitType::utVolume, volume);
    const struct
    {
        QComboBox *list;
        // Refers to the local lists above, which outlive the loop below.
        const QStringList &names;
        TekKvUnitType type;
        QDoubleSpinBox *factor;
        QLineEdit *label;
    } lists[] = {{cbXY, length, TekKvUnitType::utLength, seXY, eXYText},
                 {cbZ, length, TekKvUnitType::utLength, seZ, eZText},
                 {cbLength, length, TekKvUnitType::utLength, seLength, eLengthText},
                 {cbRadius, length, TekKvUnitType::utLength, seRadius, eRadiusText},
                 {cbArea, area, TekKvUnitType::utArea, seArea, eAreaText},
                 {cbVolume, volume, TekKvUnitType::utVolume, seVolume, eVolText}};
    for (const auto &l : lists) {
        setListItems(l.list, l.names);
        // setListItems kept the signals off, so the factor and label are brought in line with the
        // selected name here.
        unitTextChanged(l.list, l.type, l.factor, l.label);
    }
}

// Keeps the pointer without copying the object, which must therefore outlive its use by the frame.
// The factors and labels are locked because they follow from the chosen unit; the name lists stay
// open.
void TfrKalvoraUnitFrame::SetUnitHandling(TekKvUnitHandling *value)
{
    FUnitHandling = value;
    fillLists();
    // The element type is spelled out because the spin boxes and line edits are different classes,
    // from which the compiler could not deduce a common list type.
    for (QWidget *w : std::initializer_list<QWidget *>{seXY, seZ, seLength, seArea, seVolume, seRadius, eXYText, eZText,
                                                       eLengthText, eAreaText, eVolText, eRadiusText})
        w->setEnabled(false);
}

// Refills the lists however the form was closed, since its Add button may have delivered several
// units before that. The inner block destroys the form first, so its destructor has run by the
// time the lists change.
void TfrKalvoraUnitFrame::AddUserDefinedUnits()
{
    {
        TfrKalvoraAddUnitForm form(this, OnExecuteAddUnit);
        form.exec();
    }
    fillLists();
}

// Copies every row to the unit handling object. The result is true on both paths, also without an
// object, when nothing is written.
bool TfrKalvoraUnitFrame::ValidateAndSave()
{
    if (!FUnitHandling)
        return true;
    TekKvUnitHandling &u = *FUnitHandling;
    u.SetXFactor(seXY->value());
    // One box serves both horizontal axes, so X and Y are saved equal, which InitWithExisting
    // relies on when it shows only X.
    u.SetYFactor(seXY->value());
    u.SetZFactor(seZ->value());
    u.SetVolumeFactor(seVolume->value());
    u.SetLengthFactor(seLength->value());
    u.SetAreaFactor(seArea->value());
    u.SetRadiusFactor(seRadius->value());
    u.SetXYLabel(eXYText->text());
    u.SetZLabel(eZText->text());
    u.SetVolumeLabel(eVolText->text());
    u.SetAreaLabel(eAreaText->text());
    u.SetLengthLabel(eLengthText->text());
    u.SetRadiusLabel(eRadiusText->text());
    u.SetXYName(cbXY->currentText());
    u.SetZName(cbZ->currentText());
    u.SetVolumeName(cbVolume->currentText());
    u.SetAreaName(cbArea->currentText());
    u.SetLengthName(cbLength->currentText());
    u.SetRadiusName(cbRadius->currentText());
    return true;
}

// Shows the stored units and locks every row. Call it after SetUnitHandling: it needs the object,
// and a later fillLists would put catalogue values over the stored ones.
void TfrKalvoraUnitFrame::InitWithExisting()
{
    if (!FUnitHandling)
        return;
    const TekKvUnitHandling &u = *FUnitHandling;
    // The horizontal row has room for one factor. X = 1 and Y = 0.3048 differ by 0.6952 and bring
    // up the message; the row then shows X. The tolerance absorbs rounding noise.
    if (std::fabs(u.XFactor() - u.YFactor()) > 1e-9)
        MessageDlgOwnerCentered(window(), QStringLiteral("There is a problem with the unit factors"),
                                TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
    const struct
    {
        QComboBox *list;
        QDoubleSpinBox *factor;
        QLineEdit *label;
        double f;
        QString l, n;
    } rows[] = {{cbXY, seXY, eXYText, u.XFactor(), u.XYLabel(), u.XYName()},
                {cbZ, seZ, eZText, u.ZFactor(), u.ZLabel(), u.ZName()},
                {cbLength, seLength, eLengthText, u.LengthFactor(), u.LengthLabel(), u.LengthName()},
                {cbArea, seArea, eAreaText, u.AreaFactor(), u.AreaLabel(), u.AreaName()},
                {cbVolume, seVolume, eVolText, u.VolumeFactor(), u.VolumeLabel(), u.VolumeName()},
                {cbRadius, seRadius, eRadiusText, u.RadiusFactor(), u.RadiusLabel(), u.RadiusName()}};
    for (const auto &r : rows) {
        // With signals on, setting the name would run unitTextChanged, which could replace the
        // stored factor and label with those of the catalogue. setEditText also shows a name that
        // is not in the list, which selecting by index could not.
        r.list->blockSignals(true);
        r.list->setEditText(r.n);
        r.list->blockSignals(false);
        r.factor->setValue(r.f);
        r.label->setText(r.l);
        r.list->setEnabled(false);
        r.factor->setEnabled(false);
        r.label->setEnabled(false);
    }
    // Nothing can be chosen any more, so adding units has no purpose here.
    bAddUnits->setVisible(false);
}

// --- add-unit form ------------------------------------------------------------------------

TfrKalvoraAddUnitForm::TfrKalvoraAddUnitForm(QWidget *AOwner, TOnExecuteAddUnit AOnExecuteAddUnit)
    : QDialog(AOwner), FOnExecuteAddUnit(std::move(AOnExecuteAddUnit))
{
    setObjectName(QStringLiteral("frKalvoraAddUnitForm"));
    setWindowTitle(QStringLiteral("Add User Defined Units"));
    auto *layout = new QVBoxLayout(this);
    auto *group = new QGroupBox(QStringLiteral("Add New Unit to One or More Lists"), this);
    auto *grid = new QGridLayout(group);
    rbLength = new QRadioButton(QStringLiteral("Length Unit"), group);
    rbArea = new QRadioButton(QStringLiteral("Area Unit"), group);
    rbVolume = new QRadioButton(QStringLiteral("Volume Unit"), group);
    // The three buttons share a parent and so exclude each other; checking one here means a type
    // is chosen from the start.
    rbLength->setChecked(true);
    grid->addWidget(rbLength, 0, 0);
    grid->addWidget(rbArea, 0, 1);
    grid->addWidget(rbVolume, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Unit Name (Unique)"), group), 1, 0);
    eName = new QLineEdit(group);
    grid->addWidget(eName, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Factor"), group), 2, 0);
    seFactor = factorEdit(group, 6, 0.000001);
    grid->addWidget(seFactor, 2, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Label"), group), 3, 0);
    eLabel = new QLineEdit(group);
    grid->addWidget(eLabel, 3, 1, 1, 2);
    layout->addWidget(group);

    auto *buttons = new QHBoxLayout;
    bAdd = new QPushButton(QStringLiteral("Add"), this);
    bAddAndClose = new QPushButton(QStringLiteral("Add and Close"), this);
    bClose = new QPushButton(QStringLiteral("Close"), this);
    buttons->addStretch();
    buttons->addWidget(bAdd);
    buttons->addWidget(bAddAndClose);
    buttons->addWidget(bClose);
    layout->addLayout(buttons);
    connect(bAdd, &QPushButton::clicked, this, [this] { Add(); });
    connect(bAddAndClose, &QPushButton::clicked, this, &TfrKalvoraAddUnitForm::AddAndClose);
    connect(bClose, &QPushButton::clicked, this, &QDialog::reject);

    // Done last, when all widgets exist; without a registry the step is skipped.
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(this);
}

TfrKalvoraAddUnitForm::~TfrKalvoraAddUnitForm()
{
    // The destructor body runs before Qt deletes the child widgets, so the form handed over is
    // still complete.
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(this);
}

// Passes the entries to the callback and returns false only for a duplicate name; other exceptions
// go on to the caller. Without a callback nothing is added and the result is true. The entries
// stay in place, so a further unit can be typed after a plain Add.
bool TfrKalvoraAddUnitForm::Add()
{
    if (!FOnExecuteAddUnit)
        return true;
    const TekKvUnitType type = rbVolume->isChecked() ? TekKvUnitType::utVolume
                               : rbArea->isChecked() ? TekKvUnitType::utArea
                                                     : TekKvUnitType::utLength;
    try {
        FOnExecuteAddUnit(type, eName->text(), eLabel->text(), seFactor->value());
    } catch (const EDuplicateUnitName &) {
        return false; // the user was told; the form stays open
    }
    return true;
}

void TfrKalvoraAddUnitForm::AddAndClose()
{
    // Closes with reject even after a successful add, so the result of exec() does not tell
    // whether units were added; AddUserDefinedUnits does not look at it.
    if (Add())
        reject();
}

// --- unit dialog -----------------------------------------------------------------------------

TekKalvoraUnitForm::TekKalvoraUnitForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ekKalvoraUnitForm"));
    setWindowTitle(QStringLiteral("Project Unit Settings"));
    auto *layout = new QVBoxLayout(this);
    FFrame = new TfrKalvoraUnitFrame(this);
    for (QLineEdit *e : {FFrame->eXYText, FFrame->eZText, FFrame->eLengthText, FFrame->eAreaText, FFrame->eVolText,
                         FFrame->eRadiusText})
        e->setMinimumWidth(120);
    layout->addWidget(FFrame);
    auto *close = new QPushButton(QStringLiteral("Close"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(close, 0, Qt::AlignRight);
    // The frame works on the project's own unit handling object, not on a copy. This fills the
    // lists and must precede InitWithExisting, which overlays the stored names, factors and labels
    // and locks the rows.
    FFrame->SetUnitHandling(&ProjectSettings()->UnitHandling());
    FFrame->InitWithExisting();
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(this);
}

TekKalvoraUnitForm::~TekKalvoraUnitForm()
{
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(this);
}
