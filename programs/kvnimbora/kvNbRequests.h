#pragma once
// The checks on what a client sends, apart from the catalogue: the numbers
// among a method's parameters, the values of a named statement, the box of a
// grid cut. Each refuses what it cannot take with a reason (TNbRefusal),
// before anything reaches the database.
#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QVariant>

#include <utility>
#include <vector>

struct TNbStatement;

// A refusal: HTTP status and the text the client shows.
struct TNbRefusal
{
    int Status;
    QString Message;
};

[[noreturn]] void NbRefuse(int AStatus, const QString &AMessage);

// Parameter AIndex of a method as text (anything else: empty).
QString NbParamText(const QJsonArray &AParams, int AIndex);
// Parameter AIndex as a whole number of 32 bits; a missing value, text, a
// fraction, a value that is not finite or one out of range is refused with
// the parameter's name (AWhat).
int NbParamInt(const QJsonArray &AParams, int AIndex, const QString &AWhat);
// Parameter AIndex as a finite number.
double NbParamNumber(const QJsonArray &AParams, int AIndex, const QString &AWhat);

// The values a client sent for a statement, checked against the statement's
// parameters and bound in its order: a name it does not take, a missing
// value, a list where it takes one value (and anything else where it takes a
// list) and an object are refused. The limit is capped by AMaxLimit (0: no
// cap). AOwn are the values the service binds itself (the session's user):
// a client may not send them.
std::vector<std::pair<QString, QVariant>> NbBindValues(const TNbStatement &AStatement, const QJsonObject &ABind,
                                                       int AMaxLimit, const QJsonObject &AOwn = {});
// A list of whole numbers as one array value ("{1,2,3}") that a statement
// casts (CAST(:editions AS integer[])); false when an element is no whole
// number or the list is longer than a statement takes (at most 10000).
bool NbArrayOf(const QJsonArray &AValues, QVariant &AOut);
// The limit a client asked for, capped by AMaxLimit (0: none); 0 for none.
int NbCappedLimit(const QJsonValue &AAsked, int AMaxLimit);

// A Surfer ASCII grid of the nodes of a stored grid (ANx x ANy doubles from
// AX0, AY0 by ASx, ASy) inside the box; the whole grid when the box is
// empty; nothing when the box holds no cell. A box that is not finite is
// refused.
QByteArray NbGridText(const double *AValues, int ANx, int ANy, double AX0, double AY0, double ASx, double ASy,
                      double AMinX, double AMaxX, double AMinY, double AMaxY);

// A 3D grid read from a binary GRD3 file: its nodes as doubles (X fastest,
// then Y, then Z; blank nodes 1.70141e38) and its geometry.
struct TNbGrid3D
{
    int Nx = 0, Ny = 0, Nz = 0;
    double X0 = 0, Y0 = 0, Z0 = 0, Sx = 0, Sy = 0, Sz = 0, MinValue = 0, MaxValue = 0;
    std::vector<double> Values;
};
// Whether ASpacing is a sensible spacing of ANodes nodes from AFrom on: a
// finite number of at least NbMinSpacing, and so large against the nodes'
// coordinates (at least NbMinRelativeSpacing of the largest) that they stay
// apart and finite. The reason when it is not.
constexpr double NbMinSpacing = 1e-6, NbMinRelativeSpacing = 1e-12;
bool NbSensibleSpacing(double ASpacing, double AFrom, int ANodes, QString &AReason);

// Reads the bytes of a binary GRD3 file; false with the reason when they are
// none or the node counts do not match the size.
bool NbReadGrid3D(const QByteArray &AFile, TNbGrid3D &AGrid, QString &AError);
// A binary GRD3 file (double values) of the columns of a stored 3D grid
// whose nodes lie inside the box, all layers; the whole grid when the box is
// empty; nothing when the box holds no cell. A box that is not finite is
// refused.
QByteArray NbGrid3DBytes(const double *AValues, int ANx, int ANy, int ANz, double AX0, double AY0, double AZ0,
                         double ASx, double ASy, double ASz, double AMinX, double AMaxX, double AMinY, double AMaxY);

// A served database's password as the catalogue keeps it: encrypted with
// the service's own key (AES-256-GCM under the SHA-256 of the key file),
// "nbpw1:" and base64 of nonce, text and tag. Empty stays empty.
QString NbProtectSecret(const QByteArray &AKey, const QString &AClear);
// False when AStored is a protected form that this key does not open.
// A stored value without the prefix is a clear password of an older
// catalogue: returned as it is, with *AClearForm set.
bool NbUnprotectSecret(const QByteArray &AKey, const QString &AStored, QString &AClear, bool *AClearForm = nullptr);
bool NbIsProtectedSecret(const QString &AStored);
// The service's key from its key file; empty with the reason when the file
// is missing, unreadable or shorter than 32 bytes.
QByteArray NbReadServiceKey(const QString &AFile, QString &AError);
