/*
 * Wraps QDomDocument in element helpers that accept null, and adds its own way to parse, load and
 * save. parseDocument rebuilds the tree token by token from a QXmlStreamReader, because blanks
 * must reach the tree before dropIndentation can tell values from layout. loadDocument feeds it
 * the bytes of a file, and saveDocument writes through QSaveFile. QDom elements are shared
 * handles, so a change made through a returned element shows in its document.
 */
#include "kvXmlNode.h"

#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>

#include <vector>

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
    // A node is created by the document that will hold it; e stays a handle to the same node after
    // the append.
    QDomElement e = parent.ownerDocument().createElement(name);
    parent.appendChild(e);
    return e;
}

void setText(QDomElement &element, const QString &text)
{
    if (element.isNull())
        return;
    // Takes the first child until none is left, so nested elements and comments go as well as
    // text.
    while (!element.firstChild().isNull())
        element.removeChild(element.firstChild());
    if (text.isEmpty())
        return;
    // Trimming serves the test only: " a " keeps its spaces in a text node, while a single tab
    // goes into a CDATA section, which dropIndentation leaves alone.
    if (text.trimmed().isEmpty())
        element.appendChild(element.ownerDocument().createCDATASection(text));
    else
        element.appendChild(element.ownerDocument().createTextNode(text));
}

QString text(const QDomElement &element, bool *hasValue)
{
    QString t;
    // QDomElement::text also gathers the text of nested elements, so a parent can have a value
    // through its children.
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
    // Counts elements only: in <r><!--c--><a/><b/></r> index 0 is a, 1 is b and 2 gives a null
    // element. Each call walks from the first child again.
    int i = 0;
    for (QDomElement c = element.firstChildElement(); !c.isNull(); c = c.nextSiblingElement(), ++i)
        if (i == index)
            return c;
    return QDomElement();
}

QDomDocument newDocument(const QString &rootName, QDomElement *root)
{
    QDomDocument doc;
    // The declaration must come before the root; saveDocument looks for it as the first node and
    // then adds none.
    doc.appendChild(
        doc.createProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    QDomElement r = doc.createElement(rootName);
    doc.appendChild(r);
    if (root)
        *root = r;
    return doc;
}

namespace {
// Drops blank text nodes from elements that hold child elements.
void dropIndentation(QDomNode node)
{
    // Settled before anything is removed, since blanks are layout only beside a child element: <a>
    // </a> keeps its space, <a> <b/> </a> loses both.
    bool hasElement = false;
    for (QDomNode c = node.firstChild(); !c.isNull(); c = c.nextSibling())
        if (c.isElement()) {
            hasElement = true;
            break;
        }
    QDomNode c = node.firstChild();
    while (!c.isNull()) {
        // Fetched before c may be removed, because a removed node no longer leads to its sibling.
        QDomNode next = c.nextSibling();
        if (c.isElement())
            dropIndentation(c);
        else if (hasElement && c.nodeType() == QDomNode::TextNode && c.nodeValue().trimmed().isEmpty())
            node.removeChild(c);
        c = next;
    }
}
} // namespace

bool parseDocument(const QByteArray &bytes, QDomDocument &doc, QString *error)
{
    QXmlStreamReader in(bytes);
    // Built apart from doc, which therefore stays unchanged when parsing fails.
    QDomDocument result;
    std::vector<QDomElement> open; // the elements being read, innermost last
    // Adds to the innermost open element, or to the document itself for the root and for comments
    // outside it.
    auto append = [&](const QDomNode &n) {
        if (open.empty())
            result.appendChild(n);
        else
            open.back().appendChild(n);
    };
    while (!in.atEnd()) {
        switch (in.readNext()) {
        case QXmlStreamReader::StartElement: {
            QDomElement e = result.createElement(in.qualifiedName().toString());
            for (const QXmlStreamAttribute &a : in.attributes())
                e.setAttribute(a.qualifiedName().toString(), a.value().toString());
            // Must come before the push, or the element would be appended to itself.
            append(e);
            open.push_back(e);
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!open.empty())
                open.pop_back();
            break;
        case QXmlStreamReader::Characters:
            // Text outside the root, such as line breaks around it, has no place in the tree and
            // is dropped.
            if (!open.empty()) {
                if (in.isCDATA())
                    append(result.createCDATASection(in.text().toString()));
                else
                    append(result.createTextNode(in.text().toString()));
            }
            break;
        case QXmlStreamReader::EntityReference:
            if (!open.empty())
                append(result.createTextNode(in.text().toString()));
            break;
        case QXmlStreamReader::Comment: append(result.createComment(in.text().toString())); break;
        case QXmlStreamReader::ProcessingInstruction:
            append(result.createProcessingInstruction(in.processingInstructionTarget().toString(),
                                                      in.processingInstructionData().toString()));
            break;
        // The XML declaration arrives as StartDocument and ends here, so a parsed tree lacks it
        // until saveDocument writes one.
        default: break;
        }
    }
    // The loop also ends on a reader error, so a tree built halfway is turned down here.
    if (in.hasError() || result.documentElement().isNull()) {
        if (error)
            *error = QStringLiteral("%1 (line %2, column %3)")
                         .arg(in.hasError() ? in.errorString() : QStringLiteral("no root element"))
                         .arg(in.lineNumber())
                         .arg(in.columnNumber());
        return false;
    }
    dropIndentation(result);
    doc = result;
    return true;
}

bool loadDocument(QDomDocument &doc, const QString &path, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return parseDocument(f.readAll(), doc, error);
}

bool saveDocument(const QDomDocument &doc, const QString &path, QString *error)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    // Indents by two blanks per level; parseDocument drops such blanks between child elements
    // again.
    QByteArray bytes = doc.toByteArray(2);
    const QDomNode first = doc.firstChild();
    if (!(first.isProcessingInstruction() && first.nodeName() == QLatin1String("xml")))
        bytes.prepend("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    // Commit runs only after a full write. Without it QSaveFile discards the temporary file and
    // the target keeps its old content.
    if (f.write(bytes) != bytes.size() || !f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

} // namespace kv::xml
