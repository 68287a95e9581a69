#include "kvSourcePassword.h"

#include "kvSecrets.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStandardPaths>

#include <functional>
#include <mutex>

namespace kv::sources {

namespace {
std::mutex g_passwordsMutex;
QString g_keyDir;

const QLatin1String kPrefix("KVPW1:");

QString keyDir()
{
    if (!g_keyDir.isEmpty())
        return g_keyDir;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Ekor/Kalvora3D");
}

// The per-user secret; made on first use.
QByteArray userKey(bool ACreate)
{
    std::lock_guard<std::mutex> lock(g_passwordsMutex);
    const QString path = keyDir() + QStringLiteral("/source-secret.key");
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) {
        const QByteArray k = f.readAll();
        if (k.size() == 32)
            return k;
    }
    if (!ACreate)
        return {};
    QDir().mkpath(keyDir());
    QByteArray k(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(k.data()), 8);
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return {};
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    out.write(k);
    if (!out.commit())
        return {};
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return k;
}

QByteArray keystream(const QByteArray &key, const QByteArray &nonce, int length)
{
    QByteArray ks;
    for (quint32 counter = 0; ks.size() < length; ++counter) {
        QCryptographicHash h(QCryptographicHash::Sha256);
        h.addData(key);
        h.addData(nonce);
        h.addData(QByteArray(reinterpret_cast<const char *>(&counter), 4));
        ks += h.result();
    }
    return ks.left(length);
}

QByteArray tagOf(const QByteArray &key, const QByteArray &data)
{
    return QMessageAuthenticationCode::hash(data, key, QCryptographicHash::Sha256).left(16);
}

bool looksLikeWindowsBlob(const QString &s)
{
    return s.size() >= 64 && s.size() % 2 == 0 && s.startsWith(QLatin1String("01000000D08C9DDF"), Qt::CaseInsensitive);
}
} // namespace

namespace {
// Calls AChange for the value of every PWD/PASSWORD key of a connection
// string and puts its answer in place (braces kept where there were some).
QString mapConnectionPasswords(const QString &AConnection, const std::function<QString(const QString &)> &AChange)
{
    QString out;
    const int n = int(AConnection.size());
    int i = 0;
    while (i < n) {
        const int eq = int(AConnection.indexOf(QLatin1Char('='), i));
        const int semi = int(AConnection.indexOf(QLatin1Char(';'), i));
        if (eq < 0 || (semi >= 0 && semi < eq)) {
            // A piece without a value.
            const int end = semi < 0 ? n : semi + 1;
            out += AConnection.mid(i, end - i);
            i = end;
            continue;
        }
        const QString key = AConnection.mid(i, eq - i);
        out += key + QLatin1Char('=');
        int j = eq + 1;
        QString value;
        bool braced = false;
        int valueEnd;
        if (j < n && AConnection[j] == QLatin1Char('{')) {
            braced = true;
            int k = j + 1;
            while (k < n) {
                if (AConnection[k] == QLatin1Char('}')) {
                    if (k + 1 < n && AConnection[k + 1] == QLatin1Char('}')) {
                        value += QLatin1Char('}');
                        k += 2;
                        continue;
                    }
                    break;
                }
                value += AConnection[k++];
            }
            valueEnd = qMin(n, k + 1);
        } else {
            const int s2 = int(AConnection.indexOf(QLatin1Char(';'), j));
            valueEnd = s2 < 0 ? n : s2;
            value = AConnection.mid(j, valueEnd - j);
        }
        // The key is the last word before '=' (a log line may lead in with text).
        QString k2 = key.trimmed().toUpper();
        for (int w = int(k2.size()) - 1; w >= 0; --w)
            if (k2[w].isSpace()) {
                k2 = k2.mid(w + 1);
                break;
            }
        if (k2 == QLatin1String("PWD") || k2 == QLatin1String("PASSWORD")) {
            QString v = AChange(value);
            if (braced || v.contains(QLatin1Char(';')) || v.contains(QLatin1Char('}')) || v.startsWith(u'{')) {
                v.replace(QStringLiteral("}"), QStringLiteral("}}"));
                out += QLatin1Char('{') + v + QLatin1Char('}');
            } else {
                out += v;
            }
        } else {
            out += AConnection.mid(j, valueEnd - j);
        }
        i = valueEnd;
    }
    return out;
}
} // namespace

QString ProtectConnectionPassword(const QString &AConnection)
{
    return mapConnectionPasswords(
        AConnection, [](const QString &v) { return v.isEmpty() || v.startsWith(kPrefix) ? v : ProtectPassword(v); });
}

QString UnprotectConnectionPassword(const QString &AConnection)
{
    return mapConnectionPasswords(AConnection, [](const QString &v) {
        QString pwd;
        return UnprotectPassword(v, pwd) == TPasswordRead::prUnreadable ? v : pwd;
    });
}

QString MaskConnectionPassword(const QString &AConnection)
{
    return kv::MaskSecrets(AConnection);
}

void SetPasswordKeyDir(const QString &ADir)
{
    std::lock_guard<std::mutex> lock(g_passwordsMutex);
    g_keyDir = ADir;
}

QString ProtectPassword(const QString &APassword)
{
    if (APassword.isEmpty())
        return {};
    const QByteArray key = userKey(true);
    if (key.isEmpty())
        return {}; // never write the clear text when no secret can be kept
    QByteArray nonce(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(nonce.data()), 4);
    const QByteArray plain = APassword.toUtf8();
    const QByteArray ks = keystream(key, nonce, int(plain.size()));
    QByteArray cipher(plain.size(), Qt::Uninitialized);
    for (int i = 0; i < plain.size(); ++i)
        cipher[i] = char(plain[i] ^ ks[i]);
    const QByteArray body = nonce + cipher;
    return kPrefix + QString::fromLatin1((body + tagOf(key, body)).toBase64());
}

TPasswordRead UnprotectPassword(const QString &AStored, QString &APassword)
{
    APassword.clear();
    if (looksLikeWindowsBlob(AStored))
        return TPasswordRead::prUnreadable;
    if (!AStored.startsWith(kPrefix)) {
        APassword = AStored;
        return TPasswordRead::prPlain;
    }
    const QByteArray all = QByteArray::fromBase64(AStored.mid(kPrefix.size()).toLatin1());
    const QByteArray key = userKey(false);
    if (all.size() < 32 || key.isEmpty())
        return TPasswordRead::prUnreadable;
    const QByteArray body = all.left(all.size() - 16);
    if (tagOf(key, body) != all.right(16))
        return TPasswordRead::prUnreadable;
    const QByteArray nonce = body.left(16);
    const QByteArray cipher = body.mid(16);
    const QByteArray ks = keystream(key, nonce, int(cipher.size()));
    QByteArray plain(cipher.size(), Qt::Uninitialized);
    for (int i = 0; i < cipher.size(); ++i)
        plain[i] = char(cipher[i] ^ ks[i]);
    APassword = QString::fromUtf8(plain);
    return TPasswordRead::prProtected;
}

} // namespace kv::sources
