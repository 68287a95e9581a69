#pragma once
// Names that the Add Data wizard makes from typed text and from file names.
// A name never holds a path separator, a control character or a run of dots,
// so that it cannot lead out of a folder when a file name is made of it;
// names are compared without regard to case when checked for duplicates.
#include <QString>

namespace kv::adddata {

// The display name of a new object: the text trimmed, without control
// characters, "\" and "/", runs of dots made one dot and leading dots removed.
QString CleanObjectName(const QString &AText);

// The base of a dataset name made from an object name: the object name with
// every "\" and "/" removed and every blank replaced by "_", cleaned as above.
// Empty when nothing is left.
QString DatasetNameFromObjectName(const QString &AObjectName);

// The base of a source name made from a path: the file name in the path
// (both separators count), cleaned as an object name.
QString SourceNameFromPath(const QString &APath);

} // namespace kv::adddata
