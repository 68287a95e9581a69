#pragma once
// The program's version and the About box.
#include <QDialog>
#include <QString>

// The four parts of a program file's version (major, minor, release, build);
// all 0 for a file that carries no version. The running program carries the
// version it was built with.
void GetFileVersionParts(const QString &AFileName, int &AMajor, int &AMinor, int &ARelease, int &ABuild);
// "major.minor.release.build" of the running program.
QString GetProgramVersion();
QString GetProgramBuildNumber();
// The maker's download page that the About box opens.
QString DownloadPageAddress();

class QLabel;

class TfKalvoraAbout : public QDialog
{
    Q_OBJECT
public:
    explicit TfKalvoraAbout(QWidget *AParent = nullptr);
    QLabel *lTitle = nullptr;
    QLabel *lSubTitle = nullptr;
    QLabel *lVersion = nullptr;
    QLabel *lReleaseDate = nullptr;
    QLabel *lMessage = nullptr;
};
