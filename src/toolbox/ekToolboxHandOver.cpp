/*
 * Reads a hand-over XML file into plain source records, a source manager and a list of objects.
 * The decimal separator is settled first because the source manager is loaded with it. Sources or
 * objects that throw while loading are logged and left out, and reading goes on. Error is set only
 * for a file that exists but cannot be opened or parsed; an empty or missing path gives an empty
 * result without an error.
 */
#include "ekToolboxHandOver.h"

#include "kvBaseProject.h"
#include "kvClassRegistry.h"
#include "kvFence.h"
#include "kvFormatSettings.h"
#include "kvObject.h"
#include "kvSource.h"
#include "qmXMLUtils.h"

#include <QDebug>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>

bool TToolboxSource::IsToolboxFile() const
{
    const QString ext = QFileInfo(Source).suffix().toLower();
    return ext == QLatin1String("grd") || ext == QLatin1String("grd3") || ext == QLatin1String("asc")
           || ext == QLatin1String("csv") || ext == QLatin1String("txt");
}

void RegisterToolboxKvObjectClasses()
{
    // ReadToolboxHandOver looks classes up by name and skips those it does not find, so
    // registration has to come first.
    RegisterBaseKvObjectClasses();
    RegisterFenceKvObjectClasses();
}

TToolboxHandOver ReadToolboxHandOver(const QString &AArgument)
{
    TToolboxHandOver h;
    h.SourceManager = std::make_shared<TekKalvoraSourceManager>();
    // The user's separator holds unless the file names its own.
    h.DecimalSep = UserLocaleFormatSettings().DecimalSeparator;
    QString path = AArgument;
    // A path that still carries its quotation marks would not be found as a file.
    path.remove(u'"');
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return h;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        h.Error = f.errorString();
        return h;
    }
    QDomDocument doc;
    QString msg;
    int line = 0, column = 0;
    if (!doc.setContent(&f, &msg, &line, &column)) {
        h.Error = QStringLiteral("%1 (line %2, column %3)").arg(msg).arg(line).arg(column);
        return h;
    }
    const QDomElement root = doc.documentElement();
    const QString sep = XMLReadString(root, QStringLiteral("DecimalSep"), QString());
    if (!sep.isEmpty())
        h.DecimalSep = sep.at(0);
    try {
        h.SourceManager->LoadXML(doc, root, h.DecimalSep);
    } catch (const std::exception &e) {
        qWarning() << "Toolbox: the handed-over sources could not be read:" << e.what();
        // Drops what was loaded before the failure. The records in h.Sources are read separately
        // from the same XML and are still filled.
        h.SourceManager->Clear();
    }
    const QDomElement sources = XMLFindChildNode(root, QStringLiteral("Sources"));
    for (QDomElement s = sources.firstChildElement(); !s.isNull(); s = s.nextSiblingElement()) {
        TToolboxSource src;
        src.ClassName = XMLReadString(s, QStringLiteral("ClassName"), QString());
        // toInt() gives 0 for text that is not a number, the same as for a missing entry.
        src.SourceType = XMLReadString(s, QStringLiteral("SourceType"), QStringLiteral("0")).toInt();
        src.SourceSubType = XMLReadString(s, QStringLiteral("SourceSubType"), QStringLiteral("0")).toInt();
        src.SourceName = XMLReadString(s, QStringLiteral("SourceName"), QString());
        src.SrcMaxLimit = XMLReadString(s, QStringLiteral("SrcMaxLimit"), QStringLiteral("0")).toInt();
        src.Source = XMLReadString(s, QStringLiteral("Source"), QString());
        h.Sources << src;
    }
    const QDomElement objects = XMLFindChildNode(root, QStringLiteral("Objects"));
    for (QDomElement o = objects.firstChildElement(); !o.isNull(); o = o.nextSiblingElement()) {
        const QString cls = XMLReadString(o, QStringLiteral("ClassName"), QString());
        const QString name = XMLReadString(o, QStringLiteral("DisplayName"), QString());
        if (!GetKvObjectClassByName(cls))
            continue;
        // The try block sits inside the loop, so an object that fails costs only itself and the
        // next one is still read.
        try {
            TekKvObject *obj = CreateKvObjectByClassName(cls, nullptr);
            if (!obj)
                continue;
            obj->SetDisplayName(name);
            obj->LoadXML(doc, o);
            h.Objects.push_back(obj);
        } catch (const std::exception &e) {
            qWarning() << "Toolbox: the handed-over object" << name << "of class" << cls << "was skipped:" << e.what();
        }
    }
    return h;
}
