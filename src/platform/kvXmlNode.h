#pragma once
// The XML node layer on QDomDocument. Persistent classes reach the DOM only
// through these operations (and the typed readers and writers built on them):
// find the first child element of a name, append a child element, set and read
// an element's text, count and index the child elements. A null QDomElement
// plays the part of a missing node: every operation on it does nothing or
// answers "nothing there".
#include <QDomDocument>
#include <QDomElement>
#include <QString>

namespace kv::xml {

// The first child element named `name` (exact comparison); a null element when
// the parent is null or has no such child.
QDomElement findChild(const QDomElement &parent, const QString &name);

// Appends a new child element after the existing children and returns it; a
// null element when the parent is null.
QDomElement appendChild(QDomElement &parent, const QString &name);

// Replaces the element's content by one text node (no text node for "").
// A text of blanks only (a space or tab delimiter) is kept as a CDATA section
// so that it survives saving and loading.
void setText(QDomElement &element, const QString &text);

// The element's text; *hasValue (when given) is false for a null element or an
// element without text.
QString text(const QDomElement &element, bool *hasValue = nullptr);

// Child elements, counted and indexed in document order.
int childCount(const QDomElement &element);
QDomElement child(const QDomElement &element, int index);

// A new document with an XML declaration and a root element of that name.
QDomDocument newDocument(const QString &rootName, QDomElement *root = nullptr);

// Parses a document. Unlike QDomDocument::setContent, an element whose only
// content is blanks keeps them (" " as a value stays " "); blanks between
// child elements (indentation) are dropped. False with a message in *error.
bool parseDocument(const QByteArray &bytes, QDomDocument &doc, QString *error = nullptr);
// Loads a document from a file with parseDocument.
bool loadDocument(QDomDocument &doc, const QString &path, QString *error = nullptr);
// Writes a document (UTF-8, indented) to a temporary file beside the target
// and renames it into place, so a failure leaves an existing file untouched.
bool saveDocument(const QDomDocument &doc, const QString &path, QString *error = nullptr);

} // namespace kv::xml
