#include "kvWelcome.h"
#include "qmHelp.h"
#include "qmWidgetUtils.h"

#include "kvKalvoraGlobal.h"
#include "qmRecentFiles.h"
#include "qmRegistry.h"
#include "qmUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {
const QString kLastDirValue = QStringLiteral("LastDirKvMOD");
}

TfWelcome::TfWelcome(QWidget *AParent) : QDialog(AParent)
{
    SetHelpContext(this, 10077);
    setObjectName(QStringLiteral("fWelcome"));
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    resize(554, 404);
    auto *layout = new QVBoxLayout(this);
    auto *group = new QGroupBox(QStringLiteral("Start using Kalvora3D"), this);
    auto *gl = new QVBoxLayout(group);
    rbNewProjectWizard = new QRadioButton(QStringLiteral("New Project Wizard"), group);
    rbNewProjectWizard->setToolTip(
        QStringLiteral("Create a new project using the New Project Wizard (double click here or press OK)"));
    rbNewProjectWizard->setChecked(true);
    rbOpenLocalProject = new QRadioButton(QStringLiteral("Open Local Project"), group);
    rbOpenLocalProject->setToolTip(
        QStringLiteral("Open a project from a local disk or a mapped network drive (double click here or press OK)"));
    ListBox = new QListWidget(group);
    ListBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Each choice is an icon and its radio button on one row; the icon takes
    // the radio button's hint, clicks and double clicks.
    auto row = [this, group, gl](QLabel *&AIcon, const char *AName, QStyle::StandardPixmap APixmap,
                                 QRadioButton *AButton) {
        AIcon = new QLabel(group);
        AIcon->setObjectName(QString::fromLatin1(AName));
        AIcon->setPixmap(style()->standardIcon(APixmap).pixmap(16, 16));
        AIcon->setFixedSize(16, 16);
        AIcon->setToolTip(AButton->toolTip());
        AIcon->installEventFilter(this);
        auto *h = new QHBoxLayout;
        h->addWidget(AIcon);
        h->addWidget(AButton, 1);
        gl->addLayout(h);
    };
    row(iNewProjectWizard, "iNewProjectWizard", QStyle::SP_FileIcon, rbNewProjectWizard);
    row(iOpenLocalProject, "iOpenLocalProject", QStyle::SP_DialogOpenButton, rbOpenLocalProject);
    gl->addWidget(ListBox, 1);
    layout->addWidget(group, 1);

    auto *buttons = new QHBoxLayout;
    auto *versionBox = new QVBoxLayout;
    auto *versionRow = new QHBoxLayout;
    lNewVersionString = new QLabel(this);
    versionRow->addWidget(new QLabel(QStringLiteral("Version:"), this));
    versionRow->addWidget(lNewVersionString);
    versionRow->addStretch();
    lNewVersionMessage = new QLabel(this);
    versionBox->addLayout(versionRow);
    versionBox->addWidget(lNewVersionMessage);
    buttons->addLayout(versionBox, 1);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("bOK"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("bCancel"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &TfWelcome::OKClick);
    connect(cancel, &QPushButton::clicked, this, &TfWelcome::reject);
    connect(rbNewProjectWizard, &QRadioButton::clicked, this, &TfWelcome::rbNewProjectWizardClick);
    connect(rbOpenLocalProject, &QRadioButton::clicked, this, &TfWelcome::rbOpenLocalProjectClick);
    connect(ListBox, &QListWidget::itemClicked, this, [this] {
        rbOpenLocalProject->setChecked(true);
        rbOpenLocalProjectClick();
    });
    connect(ListBox, &QListWidget::itemDoubleClicked, this, &TfWelcome::OKClick);
    rbNewProjectWizard->installEventFilter(this);
    rbOpenLocalProject->installEventFilter(this);
    ListBox->installEventFilter(this);

    BrowseForProject = [this](const QString &AStartFolder) {
        QFileDialog dialog(this, QStringLiteral("Open Kalvora3D Project"), AStartFolder,
                           QStringLiteral("Kalvora3D Project (*.kvmod);;Backup Project (*.kvmod.backup*)"));
        dialog.setDefaultSuffix(QStringLiteral("kvmod"));
        dialog.setFileMode(QFileDialog::ExistingFile);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().constFirst();
    };

    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    if (program != QLatin1String("Kalvora3D") && program.compare(QLatin1String("Kalvora3D"), Qt::CaseInsensitive) == 0)
        MessageDlgOwnerCentered(this,
                                QStringLiteral("Kalvora3D.exe has been renamed! This will give SERIOUS PROBLEMS! The "
                                               "project may be corrupted and data and work will be lost! Please close "
                                               "down, rename to Kalvora3D.exe and restart..."),
                                TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    FPrevIndex = 0;
}

int TfWelcome::OptionIndex() const
{
    return rbOpenLocalProject->isChecked() ? 2 : 0;
}

void TfWelcome::showEvent(QShowEvent *AEvent)
{
    TekKalvoraGlobal *g = KalvoraGlobal();
    setWindowTitle(QStringLiteral("Welcome to ") + (g ? g->AppTitle() : QStringLiteral("Kalvora3D")));
    lNewVersionMessage->setVisible(true);
    FillProjectList();
    if (g) {
        lNewVersionString->setText(g->NewVersionString());
        lNewVersionMessage->setText(g->NewVersionMessage());
    }
    QDialog::showEvent(AEvent);
}

void TfWelcome::FillProjectList()
{
    ListBox->clear();
    ListBox->addItem(QStringLiteral("Browse for project..."));
    QStringList recent;
    if (FRecentFiles)
        FRecentFiles->GetListRegistry(recent);
    ListBox->addItems(recent);
    if (ListBox->count() > 1) {
        ListBox->setCurrentRow(1);
        rbOpenLocalProject->setChecked(true);
        rbOpenLocalProjectClick();
    } else {
        ListBox->setCurrentRow(-1);
        ListBox->clearSelection();
    }
}

void TfWelcome::rbNewProjectWizardClick()
{
    if (ListBox->currentRow() >= 0 && ListBox->currentItem() && ListBox->currentItem()->isSelected())
        FPrevIndex = ListBox->currentRow();
    ListBox->setCurrentRow(-1);
    ListBox->clearSelection();
    ListBox->setEnabled(false);
}

void TfWelcome::rbOpenLocalProjectClick()
{
    ListBox->setEnabled(true);
    if (ListBox->selectedItems().isEmpty())
        ListBox->setCurrentRow(std::min(FPrevIndex, ListBox->count() - 1));
}

bool TfWelcome::AcceptChoice()
{
    if (!rbOpenLocalProject->isChecked())
        return true;
    if (ListBox->selectedItems().isEmpty())
        ListBox->setCurrentRow(0);
    if (ListBox->currentRow() == 0) {
        TqmRegistry *reg = ProgramRegistry();
        const QString start =
            reg ? reg->GetValue(TekKalvoraGlobal::GeneralSettingsKey(), kLastDirValue, QDir::currentPath())
                : QDir::currentPath();
        const QString name = BrowseForProject ? BrowseForProject(start) : QString();
        if (name.isEmpty())
            return false;
        FFileName = name;
        if (reg)
            reg->SetValue(TekKalvoraGlobal::GeneralSettingsKey(), kLastDirValue, QFileInfo(name).absolutePath());
        return true;
    }
    FFileName = ListBox->currentItem()->text();
    return true;
}

void TfWelcome::OKClick()
{
    if (AcceptChoice())
        accept();
}

void TfWelcome::ListBoxDeleteSelected()
{
    const int index = ListBox->currentRow();
    if (index <= 0 || ListBox->selectedItems().isEmpty())
        return;
    if (FRecentFiles)
        FRecentFiles->DeleteFileName(ListBox->item(index)->text());
    delete ListBox->takeItem(index);
    if (index < ListBox->count())
        ListBox->setCurrentRow(index);
    else {
        ListBox->setCurrentRow(-1);
        ListBox->clearSelection();
    }
}

bool TfWelcome::ConfirmCancel()
{
    return MessageDlgOwnerCentered(this,
                                   QStringLiteral("Cancelling can give inappropriate behavior, since scene extent and "
                                                  "cameras are not created.\rIt is recommended to open a project or "
                                                  "use the 'New Project Wizard' to start a project.\r\rDo you want to "
                                                  "Cancel anyway?"),
                                   TMsgDlgType::mtWarning, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo})
           == TModalResult::mrYes;
}

void TfWelcome::reject()
{
    if (ConfirmCancel())
        QDialog::reject();
}

void TfWelcome::keyPressEvent(QKeyEvent *AEvent)
{
    QDialog::keyPressEvent(AEvent);
}

bool TfWelcome::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AWatched == ListBox && AEvent->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(AEvent)->key() == Qt::Key_Delete) {
        ListBoxDeleteSelected();
        return true;
    }
    // A press on a choice's icon checks its radio button.
    if (AEvent->type() == QEvent::MouseButtonPress) {
        if (AWatched == iNewProjectWizard) {
            rbNewProjectWizard->setChecked(true);
            rbNewProjectWizardClick();
            return true;
        }
        if (AWatched == iOpenLocalProject) {
            rbOpenLocalProject->setChecked(true);
            rbOpenLocalProjectClick();
            return true;
        }
    }
    if (AEvent->type() == QEvent::MouseButtonDblClick) {
        if (AWatched == rbOpenLocalProject || AWatched == iOpenLocalProject) {
            rbOpenLocalProject->setChecked(true);
            rbOpenLocalProjectClick();
            ListBox->setCurrentRow(0);
            OKClick();
            return true;
        }
        if (AWatched == rbNewProjectWizard || AWatched == iNewProjectWizard) {
            rbNewProjectWizard->setChecked(true);
            rbNewProjectWizardClick();
            OKClick();
            return true;
        }
    }
    return QDialog::eventFilter(AWatched, AEvent);
}
