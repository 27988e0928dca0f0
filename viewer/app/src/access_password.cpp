// Hashing and checking the access password, and the setting it is read from.
#include "access_password.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QSettings>
#include <QStringList>

namespace access_password {

namespace {

// Derives a PBKDF2 key from a password and stores or checks it as one text of four parts joined by
// "$". hashText writes that text, configured reads it from the settings, and matches splits it and
// derives the key again with the stored salt and iteration count. Both derivations must use this
// key length.
constexpr int kKeyLength = 32;

// Collects the differences of all bytes instead of stopping at the first, so the time taken does
// not tell how many leading bytes agree.
bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (int k = 0; k < a.size(); ++k)
        diff |= static_cast<unsigned char>(a[k] ^ b[k]);
    return diff == 0;
}

} // namespace

QString hashText(const QString& password, const QByteArray& salt, int iterations)
{
    const QByteArray key = QPasswordDigestor::deriveKeyPbkdf2(
        QCryptographicHash::Sha256, password.toUtf8(), salt, iterations, kKeyLength);
    // The first call fills %1, and the second fills %2 and %3 together.
    return QString("pbkdf2-sha256$%1$%2$%3")
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toHex()), QString::fromLatin1(key.toHex()));
}

bool matches(const QString& stored, const QString& password)
{
    const QStringList parts = stored.split('$');
    if (parts.size() != 4 || parts[0] != "pbkdf2-sha256")
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    // The count comes from an editable setting; the upper bound keeps a huge number from holding
    // up the login.
    if (!ok || iterations < 1 || iterations > 10'000'000)
        return false;
    const QByteArray salt = QByteArray::fromHex(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromHex(parts[3].toLatin1());
    // The key must decode to exactly 32 bytes, that is 64 hex digits.
    if (salt.isEmpty() || expected.size() != kKeyLength)
        return false;
    const QByteArray key = QPasswordDigestor::deriveKeyPbkdf2(
        QCryptographicHash::Sha256, password.toUtf8(), salt, iterations, kKeyLength);
    return sameBytes(key, expected);
}

QString defaultHash()
{
    return "pbkdf2-sha256$10000$5a7542c3e1f04d9ab2c6e8103f7d4a61$"
           "bcfebec7808053a8bfe2459c15c2854b77c4f1a09d29c1313122770df7739169";
}

QString configured(const QString& programDir)
{
    QSettings settings(programDir + "/Login.ini", QSettings::IniFormat);
    // The default applies only when the key is absent. A malformed value is returned as it stands,
    // and matches then refuses every password.
    return settings.value("Access/PasswordHash", defaultHash()).toString();
}

} // namespace access_password
