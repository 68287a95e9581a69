#include "kvXmlNode.h"

#include <QFile>
#include <QSaveFile>

namespace kv::xml {

QDomElement findChild(const QDomElement &parent, const QString &name)
{
    if (parent.isNull())
        return QDomElement();
    return parent.firstChildElement(name);
}

QDomElement appendChild(QDomElement &parent, const QString &name)
{
    if (parent.isNull())
        return QDomElement();
    QDomElement e = parent.ownerDocument().createElement(name);
    parent.appendChild(e);
    return e;
}

void setText(QDomElement &element, const QString &text)
{
    if (element.isNull())
        return;
    while (!element.firstChild().isNull())
        element.removeChild(element.firstChild());
    if (!text.isEmpty())
        element.appendChild(element.ownerDocument().createTextNode(text));
}

QString text(const QDomElement &element, bool *hasValue)
{
    QString t;
    if (!element.isNull())
        t = element.text();
    if (hasValue)
        *hasValue = !t.isEmpty();
    return t;
}

int childCount(const QDomElement &element)
{
    int n = 0;
    if (element.isNull())
        return 0;
    for (QDomElement c = element.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        ++n;
    return n;
}

QDomElement child(const QDomElement &element, int index)
{
    if (element.isNull() || index < 0)
        return QDomElement();
    int i = 0;
    for (QDomElement c = element.firstChildElement(); !c.isNull(); c = c.nextSiblingElement(), ++i)
        if (i == index)
            return c;
    return QDomElement();
}

QDomDocument newDocument(const QString &rootName, QDomElement *root)
{
    QDomDocument doc;
    doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"),
                                                    QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    QDomElement r = doc.createElement(rootName);
    doc.appendChild(r);
    if (root)
        *root = r;
    return doc;
}

bool loadDocument(QDomDocument &doc, const QString &path, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    QString msg;
    int line = 0, column = 0;
    if (!doc.setContent(&f, &msg, &line, &column)) {
        if (error)
            *error = QStringLiteral("%1 (line %2, column %3)").arg(msg).arg(line).arg(column);
        return false;
    }
    return true;
}

bool saveDocument(const QDomDocument &doc, const QString &path, QString *error)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    const QByteArray bytes = doc.toByteArray(2);
    if (f.write(bytes) != bytes.size() || !f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

} // namespace kv::xml
