#pragma once
// In-memory images of the triangulator's text files: the planar
// straight-line graph written as .poly, and the vertices (.node) and
// triangles (.ele) read back. Fields are separated by blanks; numbers use a
// point as decimal separator whatever the locale.
#include "qmTypes.h"

#include <QString>

class TekTriCoord
{
public:
    double X = 0;
    double Y = 0;
};

class TekTriSegment
{
public:
    int Point1 = 0;
    int Point2 = 0;
};

class TekTriElement
{
public:
    int Point1 = 0;
    int Point2 = 0;
    int Point3 = 0;
};

class TekTriCoords : public TqmObjectList<TekTriCoord>
{
public:
    TekTriCoords() : TqmObjectList<TekTriCoord>(true) {}
    TekTriCoord *Items(int AIndex) const { return GetItem(AIndex); }
};

class TekTriSegments : public TqmObjectList<TekTriSegment>
{
public:
    TekTriSegments() : TqmObjectList<TekTriSegment>(true) {}
    TekTriSegment *Items(int AIndex) const { return GetItem(AIndex); }
};

class TekTriElements : public TqmObjectList<TekTriElement>
{
public:
    TekTriElements() : TqmObjectList<TekTriElement>(true) {}
    TekTriElement *Items(int AIndex) const { return GetItem(AIndex); }
};

// The graph handed to the triangulator.
class TekTriFilePoly
{
public:
    TekTriCoords *Coords() { return &FCoords; }
    TekTriSegments *Segments() { return &FSegments; }
    void Clear();
    void AddCoord(double AX, double AY);
    void AddSegment(int AEndPoint1, int AEndPoint2);
    // Writes the file (CR LF line ends), replacing any file of that name;
    // raises kv::EKvError when it cannot be written.
    void SaveAs(const QString &AFileName) const;
    // The text SaveAs writes.
    QByteArray Text() const;

private:
    TekTriCoords FCoords;
    TekTriSegments FSegments;
};

// Vertices read from a .node file, in file order.
class TekTriFileNode
{
public:
    TekTriCoords *Coords() { return &FCoords; }
    void Clear() { FCoords.Clear(); }
    // Clears, then reads the file: a header of at least two fields whose first
    // is the vertex count n, then n lines of which those with three or more
    // fields give a vertex (fields 2 and 3). A missing or short header gives
    // no vertices. A number field that is not a number raises
    // kv::EKvConvertError; an unreadable file kv::EKvError.
    void Load(const QString &AFileName);

private:
    TekTriCoords FCoords;
};

// Triangles read from an .ele file, in file order.
class TekTriFileEle
{
public:
    TekTriElements *Elements() { return &FElements; }
    void Clear() { FElements.Clear(); }
    // As TekTriFileNode::Load, with lines of four or more fields giving the
    // corners (fields 2, 3 and 4, integers).
    void Load(const QString &AFileName);

private:
    TekTriElements FElements;
};
