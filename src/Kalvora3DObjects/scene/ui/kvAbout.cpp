#include "kvAbout.h"
#include "qmHelp.h"

#include "kvFormatSettings.h"
#include "kvKalvoraGlobal.h"
#include "qmUtils.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// The version this build of the suite carries.
constexpr int kVersionMajor = 3;
constexpr int kVersionMinor = 0;
constexpr int kVersionRelease = 0;
constexpr int kVersionBuild = 1;

void OpenDownloadPage()
{
    // An error opening the page leaves the box as it is.
    QDesktopServices::openUrl(QUrl(DownloadPageAddress()));
}
} // namespace

void GetFileVersionParts(const QString &AFileName, int &AMajor, int &AMinor, int &ARelease, int &ABuild)
{
    AMajor = AMinor = ARelease = ABuild = 0;
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    if (!self.isEmpty() && QFileInfo(AFileName).canonicalFilePath() == self) {
        AMajor = kVersionMajor;
        AMinor = kVersionMinor;
        ARelease = kVersionRelease;
        ABuild = kVersionBuild;
    }
}

QString GetProgramVersion()
{
    int a = 0, b = 0, c = 0, d = 0;
    GetFileVersionParts(QCoreApplication::applicationFilePath(), a, b, c, d);
    return QStringLiteral("%1.%2.%3.%4").arg(a).arg(b).arg(c).arg(d);
}

QString GetProgramBuildNumber()
{
    int a = 0, b = 0, c = 0, d = 0;
    GetFileVersionParts(QCoreApplication::applicationFilePath(), a, b, c, d);
    return QString::number(d);
}

QString DownloadPageAddress()
{
    return QStringLiteral("https://www.kalvora3d.example/download");
}

TfKalvoraAbout::TfKalvoraAbout(QWidget *AParent) : QDialog(AParent)
{
    SetHelpContext(this, 10426);
    TekKalvoraGlobal *g = KalvoraGlobal();
    const QString title = g && !g->AppTitle().isEmpty() ? g->AppTitle() : QStringLiteral("Kalvora3D");
    setWindowTitle(QStringLiteral("About ") + title);
    setObjectName(QStringLiteral("fKalvoraAbout"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    lTitle = new QLabel(title, this);
    QFont big = lTitle->font();
    big.setPointSize(big.pointSize() + 8);
    big.setBold(true);
    lTitle->setFont(big);
    lSubTitle = new QLabel(QStringLiteral("3D Visualization of Geology and Geodata"), this);
    layout->addWidget(lTitle);
    layout->addWidget(lSubTitle);
    auto *grid = new QGridLayout;
    lVersion = new QLabel(this);
    lReleaseDate = new QLabel(this);
    grid->addWidget(new QLabel(QStringLiteral("Version:"), this), 0, 0);
    grid->addWidget(lVersion, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Release Date:"), this), 1, 0);
    grid->addWidget(lReleaseDate, 1, 1);
    layout->addLayout(grid);
    lMessage = new QLabel(this);
    lMessage->setWordWrap(true);
    layout->addWidget(lMessage);
    auto *maker = new QLabel(QStringLiteral("<a href=\"download\">Kalvora3D developers</a>"), this);
    maker->setCursor(Qt::PointingHandCursor);
    connect(maker, &QLabel::linkActivated, this, [] { OpenDownloadPage(); });
    layout->addWidget(maker);
    if (g && g->ReleaseDate().isValid())
        lReleaseDate->setText(g->ReleaseDate().toString(ProgramFormatSettings().ShortDateFormat));
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).baseName();
    if (program.compare(QLatin1String("Kalvora3D"), Qt::CaseInsensitive) == 0 && g) {
        lVersion->setText(g->NewVersionString().isEmpty() ? GetProgramVersion() : g->NewVersionString());
        lMessage->setText(g->NewVersionMessage());
    } else {
        lVersion->setText(GetProgramVersion());
        lMessage->clear();
    }
    auto *buttons = new QHBoxLayout;
    auto *license = new QPushButton(QStringLiteral("License Agreement..."), this);
    license->setObjectName(QStringLiteral("bLicense"));
    // The license terms are on the box's own help page.
    connect(license, &QPushButton::clicked, this, [] { ShowHelp(10426); });
    auto *download = new QPushButton(QStringLiteral("Download New Version Page..."), this);
    connect(download, &QPushButton::clicked, this, [] { OpenDownloadPage(); });
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(license);
    buttons->addWidget(download);
    buttons->addStretch();
    buttons->addWidget(ok);
    layout->addLayout(buttons);
}
